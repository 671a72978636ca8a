// A modal "#32770" box with buttons (and an edit field for file, folder and
// input dialogs): what MessageBox and the common dialogs show while they
// wait for the user.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sim/sim_windows.h"

namespace fetchora::sim {

struct BoxButton {
  int id = 0;
  std::string caption;
};

struct BoxSpec {
  std::string className = "#32770";
  std::string title;
  Hwnd owner = 0;
  Rect rect;
  std::string message;  // a "Static" child when not empty
  std::vector<BoxButton> buttons;
  std::optional<std::string> edit;  // an "Edit" child with this text
  int defaultId = 0;                // what Enter on the box itself presses
  std::optional<int> closeId;       // what the close box and Escape give; none: they are ignored
};

class ModalBox : public WindowBehaviour, public std::enable_shared_from_this<ModalBox> {
 public:
  ModalBox(SimWindows& windows, BoxSpec setup);
  // Opens the window and its controls (the box must be held by a shared_ptr).
  Hwnd open(platform::ProcessId process, platform::ThreadId thread);

  bool closed() const { return closed_; }
  int result() const { return result_; }
  std::string editText();
  void setEditText(const std::string& text);
  // Presses the button with this id (closes the box).
  void press(int id);
  Hwnd handle() const { return box_; }

  std::int64_t onMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
  void onRealClick(Hwnd h, Point offset) override;
  void onDestroyed(Hwnd h) override;

 private:
  void closeWith(std::optional<int> id);

  SimWindows& windows_;
  BoxSpec spec_;
  Hwnd box_ = 0;
  Hwnd edit_ = 0;
  std::map<Hwnd, int> buttonIds_;
  bool closed_ = false;
  int result_ = 0;
  std::string finalEdit_;
};

}  // namespace fetchora::sim
