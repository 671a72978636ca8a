/*
 * Runs a simulated dialog box from opening to its result. open() creates the top-level window and
 * its controls, which all share this object as behaviour, so input to the box or a control arrives
 * at the same handlers. Those handlers and press() lead to closeWith(), which stores the result
 * and the edit text before the window goes. After that, editText() answers from the stored copy.
 */
#include "platform/sim/modal_box.h"

#include "platform/codes.h"

namespace fetchora::sim {

namespace wm = platform::wm;

ModalBox::ModalBox(SimWindows& windows, BoxSpec setup) : windows_(windows), spec_(std::move(setup)) {}

Hwnd ModalBox::open(platform::ProcessId process, platform::ThreadId thread) {
  std::shared_ptr<WindowBehaviour> self = shared_from_this();
  auto child = [&](const std::string& cls, const std::string& text, Rect r) {
    SimWindow w;
    w.className = cls;
    w.title = text;
    w.rect = r;
    w.parent = box_;
    w.process = process;
    w.thread = thread;
    w.behaviour = self;
    return windows_.open(std::move(w), false);
  };
  SimWindow w;
  w.className = spec_.className;
  w.title = spec_.title;
  w.rect = spec_.rect;
  w.owner = spec_.owner;
  w.process = process;
  w.thread = thread;
  w.behaviour = self;
  // The box must exist before the controls: child() reads box_ as their parent.
  box_ = windows_.open(std::move(w), true);
  const Rect r = spec_.rect;
  if (!spec_.message.empty())
    child("Static", spec_.message, {r.Left + 20, r.Top + 40, r.Right - 20, r.Top + 80});
  if (spec_.edit)
    edit_ = child("Edit", *spec_.edit, {r.Left + 20, r.Bottom - 90, r.Right - 20, r.Bottom - 66});
  // Right-aligns the row, 90 per button: with Right 500 and two buttons, they span 300-380 and
  // 390-470.
  std::int32_t x = r.Right - 20 - 90 * static_cast<std::int32_t>(spec_.buttons.size());
  for (const BoxButton& b : spec_.buttons) {
    buttonIds_[child("Button", b.caption, {x, r.Bottom - 40, x + 80, r.Bottom - 16})] = b.id;
    x += 90;
  }
  return box_;
}

std::string ModalBox::editText() {
  if (SimWindow* e = windows_.table().find(edit_)) return e->title;
  return finalEdit_;
}

void ModalBox::setEditText(const std::string& text) {
  if (SimWindow* e = windows_.table().find(edit_)) e->title = text;
}

void ModalBox::press(int id) {
  closeWith(id);
}

void ModalBox::closeWith(std::optional<int> id) {
  if (closed_ || !id) return;
  finalEdit_ = editText();
  result_ = *id;
  // Set before the window is closed, so that onDestroyed() cannot replace the chosen result with
  // the close id.
  closed_ = true;
  if (windows_.table().exists(box_)) windows_.close(box_);
}

std::int64_t ModalBox::onMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t) {
  auto button = buttonIds_.find(h);
  if (message == wm::kKeyDown && wParam == platform::vk::kReturn) {
    closeWith(button != buttonIds_.end() ? button->second : spec_.defaultId);
  } else if (message == wm::kKeyDown && wParam == platform::vk::kEscape) {
    closeWith(spec_.closeId);
  } else if (message == wm::kSysCommand && (wParam & 0xFFF0) == platform::sc::kClose) {
    closeWith(spec_.closeId);
  } else if (message == wm::kLButtonUp && button != buttonIds_.end()) {
    closeWith(button->second);
  }
  return 0;
}

void ModalBox::onRealClick(Hwnd h, Point offset) {
  // The close box of the title bar: the top-right corner.
  const Rect r = spec_.rect;
  if (h == box_ && offset.Y >= 0 && offset.Y < 30 && offset.X >= r.width() - 40 && offset.X < r.width())
    closeWith(spec_.closeId);
}

void ModalBox::onDestroyed(Hwnd h) {
  if (h == box_ && !closed_) {
    finalEdit_ = editText();
    result_ = spec_.closeId.value_or(spec_.defaultId);
    closed_ = true;
  }
}

}  // namespace fetchora::sim
