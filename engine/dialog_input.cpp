#include "engine/dialog_input.h"

#include "platform/codes.h"

namespace fetchora::engine {

using namespace platform;

bool Send_vkEnter(core::Runtime& rt, Hwnd button) {
  return rt.os.windows().postMessage(button, wm::kKeyDown, vk::kReturn, 0);
}

bool CloseDialog(core::Runtime& rt, Hwnd dialog) {
  IWindows& w = rt.os.windows();
  if (w.isWindow(dialog)) {
    w.postMessage(dialog, wm::kSysCommand, sc::kClose, 0);
    w.postMessage(dialog, wm::kKeyDown, vk::kEscape, 0);
  }
  // The posts take effect later, so the window normally is still there: its
  // title bar's close button gets a real click.
  if (w.isWindow(dialog)) {
    const Rect r = w.windowRect(dialog);
    ClickWindowAt(rt, dialog, r.width() - 20, 10);
  }
  return !w.isWindow(dialog);
}

void ClickWindowAt(core::Runtime& rt, Hwnd h, std::int32_t x, std::int32_t y) {
  IWindows& w = rt.os.windows();
  IInput& input = rt.os.input();
  const Point saved = input.cursorPos();
  if (w.isWindow(h)) {
    core::BringWindowFront(rt, h);
    const Rect r = w.windowRect(h);
    input.setCursorPos({r.Left + x, r.Top + y});
  } else {
    input.setCursorPos({x, y});
  }
  input.mouseLeftDown();
  input.mouseLeftUp();
  input.setCursorPos(saved);
}

void PostClickAt(core::Runtime& rt, Hwnd h, std::int32_t x, std::int32_t y) {
  IWindows& w = rt.os.windows();
  if (!w.isWindow(h)) return;
  const std::int64_t at = makeMouseLParam(x, y);
  w.postMessage(h, wm::kLButtonDown, 0, at);
  w.postMessage(h, wm::kLButtonUp, 0, at);
}

}  // namespace fetchora::engine
