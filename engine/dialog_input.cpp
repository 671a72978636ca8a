#include "engine/dialog_input.h"

#include "platform/codes.h"

namespace fetchora::engine {

using namespace platform;

namespace {
// How long a dialog is given to take the posted close, and how often it is
// looked for meanwhile.
constexpr std::uint32_t kPostsTakeEffect = 500;
constexpr std::int32_t kLookAgainForClose = 20;
}  // namespace

bool Send_vkEnter(core::Runtime& rt, Hwnd button) {
  return rt.os.windows().postMessage(button, wm::kKeyDown, vk::kReturn, 0);
}

bool CloseDialog(core::Runtime& rt, Hwnd dialog) {
  IWindows& w = rt.os.windows();
  if (w.isWindow(dialog)) {
    w.postMessage(dialog, wm::kSysCommand, sc::kClose, 0);
    w.postMessage(dialog, wm::kKeyDown, vk::kEscape, 0);
  }
  // The posts take effect later. A real click meanwhile would reach the
  // dialog's owner once they had (a window handles posted messages before
  // input): on QQ's chat window under the dialog's close button it might
  // cancel a transfer. So the posts are given their time first; only a
  // dialog that ignored them gets its title bar's close button clicked.
  const std::uint32_t start = rt.os.clock().tickCount();
  while (w.isWindow(dialog) && rt.os.clock().tickCount() - start < kPostsTakeEffect)
    core::Delay(rt, kLookAgainForClose);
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
