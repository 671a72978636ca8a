// QQ's side of a receive: a chat window with an accessibility tree that
// answers posted clicks, and the Save-as / folder dialogs it opens, with
// their path boxes and confirming button.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/sim/desktop.h"
#include "platform/sim/window_behaviour.h"

namespace fetchora::engine::testing {

class ChatStub : public sim::WindowBehaviour {
 public:
  sim::AccNodePtr tree;  // null: a client object without children
  bool accessibleAvailable = true;
  // Runs once on the first accessibility call (a window resized mid-scan).
  std::function<void()> onFirstAccCall;
  // What a completed posted click at an offset does.
  std::map<std::pair<int, int>, std::function<void()>> actions;
  std::vector<platform::Point> clicks;
  // Every mouse message posted to the window: (message, wParam, lParam).
  std::vector<std::tuple<std::uint32_t, std::uint64_t, std::int64_t>> mouseMessages;

  std::int64_t onMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                         std::int64_t lParam) override;
  sim::AccessibleClient accessible(platform::Hwnd) override { return {accessibleAvailable, tree}; }
  void onAccessibleCall(platform::Hwnd) override;

 private:
  std::optional<std::int64_t> pressedAt_;
};

struct ControlSpec {
  std::string className;  // "Edit", "ComboBox", "Button"
  std::string text;
};

struct DialogSpec {
  std::string title = "另存为";
  platform::Hwnd owner = 0;
  std::vector<ControlSpec> controls;
  bool ignoresCloseRequests = false;  // SC_CLOSE and Escape do nothing
  bool ignoresEnter = false;          // the button does not confirm
};

class DialogStub : public sim::WindowBehaviour, public std::enable_shared_from_this<DialogStub> {
 public:
  static std::shared_ptr<DialogStub> open(sim::SimDesktop& desk, platform::ProcessId qq, DialogSpec setup);

  platform::Hwnd handle = 0;
  std::vector<platform::Hwnd> controls;
  // The path boxes' texts when Enter confirmed the dialog.
  std::optional<std::vector<std::string>> confirmedTexts;
  bool closedByClick = false;
  int closeRequests = 0;
  // Called with the path box texts on confirm (QQ writing the file).
  std::function<void(const std::vector<std::string>&)> onConfirm;

  std::int64_t onMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                         std::int64_t lParam) override;
  void onRealClick(platform::Hwnd h, platform::Point offset) override;
  void confirm();
  std::string textOf(platform::Hwnd control);
  bool isOpen() { return desk_.simWindows().table().exists(handle); }

 private:
  DialogStub(sim::SimDesktop& desk, DialogSpec setup) : desk_(desk), spec_(std::move(setup)) {}
  void closeNow();

  sim::SimDesktop& desk_;
  DialogSpec spec_;
};

}  // namespace fetchora::engine::testing
