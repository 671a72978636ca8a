// A plain HTTP GET client.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fetchora::platform {

class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpResponse {
  int status = 0;
  std::string body;
  // The name=value parts of the answer's Set-Cookie headers, joined with
  // "; " (what a browser's document.cookie shows of them).
  std::string cookies;
};

class IHttp {
 public:
  virtual ~IHttp() = default;
  // Throws HttpError when no answer came within `timeoutMs`.
  virtual HttpResponse get(const std::string& url, std::uint32_t timeoutMs) = 0;
};

}  // namespace fetchora::platform
