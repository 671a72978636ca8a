// The QQ side of a scenario: clients, chat windows, offers and other
// programs' windows, and their part of the report.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/sim/run_state.h"
#include "app/sim/scenario.h"
#include "platform/sim/desktop.h"

namespace fetchora::simrun {

class QQActions {
 public:
  QQActions(sim::SimDesktop& desk, RunState& state);
  ~QQActions();
  void start(const std::string& account, const std::string& exe);
  void apply(const Step& step);
  nlohmann::json chats();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

nlohmann::json ChatsReport(sim::SimDesktop& desk);

}  // namespace fetchora::simrun
