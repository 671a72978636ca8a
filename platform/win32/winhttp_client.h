// HTTP GET through WinHTTP, in the calling process: what a fetch process runs
// (platform/win32/fetch_child.*); the program itself fetches through one.
#pragma once

#include "platform/streams.h"

namespace fetchora::win32 {

class WinHttpClient : public platform::IHttpStreams {
 public:
  // Connects, sends and reads within `timeoutMs` overall; throws HttpError
  // for a bad address, a failed transfer or a time-out. Any status that
  // came back (404 included) is an answer; its Set-Cookie values come
  // with it. Redirects to http and https addresses are followed (at most
  // five); the cookies of every answer on the way are kept.
  // The body goes to `sink` as it arrives; an announced or received length
  // above `maxBytes` ends the transfer with HttpTooLarge.
  platform::HttpResponse getLimited(const std::string& url, std::uint32_t timeoutMs, std::uint64_t maxBytes,
                                    const platform::HttpBodySink& sink) override;
};

}  // namespace fetchora::win32
