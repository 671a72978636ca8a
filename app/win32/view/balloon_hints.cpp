/*
 * Keeps one balloon tooltip window and registers a control with it only while that control has a
 * hint. Setting a hint first deletes the control's old tool and then adds a new one, so repeated
 * calls leave one tool per control.
 */
#include "app/win32/view/balloon_hints.h"

#include <commctrl.h>

#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

TTTOOLINFOW toolFor(HWND control) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // The control's own handle serves as the tool's id, and the tooltip subclasses it to see its
  // mouse messages, so nobody has to relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = GetParent(control);
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  return ti;
}

}  // namespace

BalloonHints::BalloonHints(HWND owner, HFONT font, int dpi) {
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tip_) return;
  // Setting a width also turns on line wrapping: 300 pixels at 96 dpi, 450 at 144.
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, MulDiv(300, dpi, 96));
  SendMessageW(tip_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

BalloonHints::~BalloonHints() {
  if (tip_) DestroyWindow(tip_);
}

void BalloonHints::set(HWND control, const std::string& hint) {
  if (!tip_ || !control) return;
  TTTOOLINFOW ti = toolFor(control);
  SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  if (hint.empty()) return;
  std::wstring text = toWide(hint);
  ti.lpszText = text.data();
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

}  // namespace fetchora::win32::view
