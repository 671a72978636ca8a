#include "platform/sim/sim_http.h"

namespace fetchora::sim {

void SimHttp::wait(std::uint32_t ms) {
  if (kernel_.current()) kernel_.sleep(ms);
}

platform::HttpResponse SimHttp::get(const std::string& url, std::uint32_t timeoutMs) {
  requests_.push_back({kernel_.now(), url});
  HttpAnswer answer = handler_ ? handler_(url) : HttpAnswer{};
  if (!answer.response || answer.latencyMs > timeoutMs) {
    wait(timeoutMs);
    throw platform::HttpError("no answer from " + url);
  }
  wait(answer.latencyMs);
  return *answer.response;
}

}  // namespace fetchora::sim
