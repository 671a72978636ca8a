// HTTP GET through libcurl.
#pragma once

#include "platform/http.h"
#include "platform/streams.h"

namespace fetchora::curl {

class CurlHttp : public platform::IHttp, public platform::IHttpStreams {
 public:
  CurlHttp();
  // The whole exchange (name look-up, connection, transfer) must end within
  // `timeoutMs`; throws HttpError for a bad address, a failed transfer or a
  // time-out. Any status that came back (404 included) is an answer.
  // Only http and https addresses are fetched; redirects are followed.
  platform::HttpResponse get(const std::string& url, std::uint32_t timeoutMs) override;
  // The body goes to `sink` as it arrives; more than `maxBytes` ends the
  // transfer with HttpTooLarge.
  platform::HttpResponse getLimited(const std::string& url, std::uint32_t timeoutMs, std::uint64_t maxBytes,
                                    const platform::HttpBodySink& sink) override;

 private:
  platform::HttpResponse perform(const std::string& url, std::uint32_t timeoutMs, std::uint64_t maxBytes,
                                 const platform::HttpBodySink& sink);
};

}  // namespace fetchora::curl
