#include "platform/sim/sim_http.h"

namespace fetchora::sim {

void SimHttp::wait(std::uint32_t ms) {
  if (kernel_.current()) kernel_.sleep(ms);
}

namespace {

constexpr std::uint32_t kNameLookupMs = 5;

// The host part of an address, without port and in lower case.
std::string HostOf(const std::string& url) {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  std::string host = url.substr(start, url.find_first_of(":/?#", start) - start);
  for (char& c : host)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return host;
}

}  // namespace

platform::HttpResponse SimHttp::get(const std::string& url, std::uint32_t timeoutMs) {
  requests_.push_back({kernel_.now(), url});
  // Names under .invalid never resolve: the look-up fails at once.
  if (HostOf(url).ends_with(".invalid")) {
    wait(kNameLookupMs);
    throw platform::HttpError("cannot resolve the host of " + url);
  }
  HttpAnswer answer = handler_ ? handler_(url) : HttpAnswer{};
  if (!answer.response || answer.latencyMs > timeoutMs) {
    wait(timeoutMs);
    throw platform::HttpError("no answer from " + url);
  }
  wait(answer.latencyMs);
  return *answer.response;
}

}  // namespace fetchora::sim
