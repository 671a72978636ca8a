// HTTP GET of the program: each request runs in a fetch process of its own
// (platform/win32/fetch_child.h), so that WinHTTP and the TLS and credential
// libraries it loads never enter the program's memory. The calling thread
// waits for the process, as it would for WinHTTP.
#pragma once

#include <string>

#include "platform/http.h"
#include "platform/streams.h"

namespace fetchora::win32 {

class Win32Http : public platform::IHttp, public platform::IHttpStreams {
 public:
  // The program's own image with kFetchSwitch.
  Win32Http();
  // `program` started with `switchName` and the request's arguments.
  Win32Http(std::wstring program, std::wstring switchName);

  // As WinHttpClient (winhttp_client.h): a bad address, a failed transfer or
  // a time-out throws HttpError, any status that came back is an answer.
  // A fetch process still running `timeoutMs` plus kStartAllowanceMs after
  // it was started is ended and the request has timed out; one that ends
  // without an outcome throws HttpError with its exit code.
  platform::HttpResponse get(const std::string& url, std::uint32_t timeoutMs) override;
  platform::HttpResponse getLimited(const std::string& url, std::uint32_t timeoutMs, std::uint64_t maxBytes,
                                    const platform::HttpBodySink& sink) override;

  // What starting the process may take beside the request's own time.
  static constexpr std::uint32_t kStartAllowanceMs = 5000;

 private:
  std::wstring program_, switch_;
};

}  // namespace fetchora::win32
