#include "app/sim/qq_actions.h"

#include <stdexcept>

namespace fetchora::simrun {

struct QQActions::Impl {
  sim::SimDesktop& desk;
  RunState& state;
};

QQActions::QQActions(sim::SimDesktop& desk, RunState& state) : impl_(new Impl{desk, state}) {}
QQActions::~QQActions() = default;

void QQActions::start(const std::string&, const std::string&) {}

void QQActions::apply(const Step& step) {
  throw std::runtime_error("QQ action not available yet: " + step.action);
}

nlohmann::json QQActions::chats() {
  return nlohmann::json::object();
}

nlohmann::json ChatsReport(sim::SimDesktop&) {
  return nlohmann::json::object();
}

}  // namespace fetchora::simrun
