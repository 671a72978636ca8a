// The QQ side of a scenario: clients, chat windows, offers and other
// programs' windows, and their part of the report.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/sim/scenario.h"
#include "platform/sim/desktop.h"
#include "platform/sim/qq_world.h"

namespace fetchora::simrun {

class QQActions {
 public:
  explicit QQActions(sim::SimDesktop& desk) : desk_(desk), world_(desk) {}
  void start(const std::string& account, const std::string& exe);
  // Carries out one chat.*, qq.* or window.open step; throws on a step that
  // names something that does not exist.
  void apply(const Step& step);
  sim::QqWorld& world() { return world_; }
  nlohmann::json chats() const;

 private:
  sim::QqChat& chat(const nlohmann::json& args);
  void popup(const nlohmann::json& args);
  nlohmann::json offers(const sim::ChatReport& c) const;
  sim::SimDesktop& desk_;
  sim::QqWorld world_;
  std::map<std::string, platform::Hwnd> otherWindows_;
  // The scenario step that made each offer: (chat id, offer id) -> index.
  std::map<std::pair<std::string, int>, std::size_t> offerSteps_;
};

}  // namespace fetchora::simrun
