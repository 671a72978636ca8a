// A QQ chat window as the reply and watcher code sees it: an input box that
// takes WM_IME_CHAR, breaks lines on Shift+Enter and sends on Alt+S, a
// transfer list of offers each showing "取消" while it transfers, a message
// history, and the system commands it received.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/desktop.h"
#include "platform/sim/window_behaviour.h"

namespace fetchora::replies::testing {

class ChatWindowStub : public sim::WindowBehaviour {
 public:
  explicit ChatWindowStub(sim::SimDesktop& desk) : desk_(desk) {}

  std::int64_t onMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                         std::int64_t lParam) override;
  sim::AccessibleClient accessible(platform::Hwnd h) override;

  // Offers still in the transfer list (each with a "取消" action).
  std::set<std::string> transferring;
  // Names that appear only as messages of the history.
  std::vector<std::string> history;
  // When set, the window's whole client tree instead of the above.
  sim::AccNodePtr tree;

  // What the window saw.
  std::u16string inputBox;
  std::vector<std::string> sent;
  std::vector<std::uint64_t> sentAt;  // virtual ms
  int lineBreaks = 0;
  int badKeyMessages = 0;  // wrong lParam, or Enter without Shift
  std::vector<std::uint64_t> sysCommands;
  std::vector<std::uint64_t> sysCommandAt;

 private:
  void onKeyDown(std::uint64_t vk, std::int64_t lParam);
  bool keyLParamOk(std::uint64_t vk, std::int64_t lParam);

  sim::SimDesktop& desk_;
};

}  // namespace fetchora::replies::testing
