// The Save-as / folder dialogs QQ opens, with their path boxes and
// confirming button.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/desktop.h"
#include "platform/sim/window_behaviour.h"

namespace fetchora::engine::testing {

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
