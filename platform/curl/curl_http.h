// HTTP GET through libcurl.
#pragma once

#include "platform/http.h"

namespace fetchora::curl {

class CurlHttp : public platform::IHttp {
 public:
  CurlHttp();
  // The whole exchange (name look-up, connection, transfer) must end within
  // `timeoutMs`; throws HttpError for a bad address, a failed transfer or a
  // time-out. Any status that came back (404 included) is an answer.
  // Only http and https addresses are fetched; redirects are followed.
  platform::HttpResponse get(const std::string& url, std::uint32_t timeoutMs) override;
};

}  // namespace fetchora::curl
