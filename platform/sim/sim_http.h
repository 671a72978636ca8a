// IHttp of the simulated machine: answers come from a handler the world
// sets; without one (or when it gives none) every request times out. Hosts
// under the reserved name .invalid fail at once, as their look-up does.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/http.h"
#include "platform/sim/kernel.h"

namespace fetchora::sim {

struct HttpAnswer {
  std::optional<platform::HttpResponse> response;  // none: no answer
  std::uint32_t latencyMs = 20;
};

struct HttpRequestRecord {
  std::uint64_t at = 0;
  std::string url;
};

class SimHttp : public platform::IHttp {
 public:
  explicit SimHttp(Kernel& kernel) : kernel_(kernel) {}
  platform::HttpResponse get(const std::string& url, std::uint32_t timeoutMs) override;

  void setHandler(std::function<HttpAnswer(const std::string& url)> handler) {
    handler_ = std::move(handler);
  }
  const std::vector<HttpRequestRecord>& requests() const { return requests_; }

 private:
  void wait(std::uint32_t ms);

  Kernel& kernel_;
  std::function<HttpAnswer(const std::string&)> handler_;
  std::vector<HttpRequestRecord> requests_;
};

}  // namespace fetchora::sim
