// Owners of the device contexts the platform borrows or makes: a window's
// (or the screen's) context and memory contexts. A context the system cannot
// give is null; drawing into it then does nothing.
#pragma once

#include <windows.h>

#include <array>

namespace fetchora::win32 {

// A window's client-area context (GetDC / ReleaseDC); the screen's for a
// null window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The screen's context (GetDC(nullptr)).
class ScreenDc : public WindowDc {
 public:
  ScreenDc() : WindowDc(nullptr) {}
};

// A memory context compatible with another (CreateCompatibleDC / DeleteDC).
// Each kind of object the context held at first (bitmap, font, brush, pen)
// goes back in before the context is deleted, so nothing of the caller's
// stays selected in it.
class MemoryDc {
 public:
  explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDc() {
    if (!dc_) return;
    for (HGDIOBJ original : originals_)
      if (original) SelectObject(dc_, original);
    DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

  // Selects a bitmap, font, brush or pen until the context goes.
  void select(HGDIOBJ object) {
    if (!dc_) return;
    HGDIOBJ displaced = SelectObject(dc_, object);
    const int slot = slotOf(GetObjectType(object));
    if (slot >= 0 && !originals_[slot]) originals_[slot] = displaced;
  }

 private:
  static int slotOf(DWORD type) {
    switch (type) {
      case OBJ_BITMAP:
        return 0;
      case OBJ_FONT:
        return 1;
      case OBJ_BRUSH:
        return 2;
      case OBJ_PEN:
        return 3;
      default:
        return -1;
    }
  }

  HDC dc_;
  std::array<HGDIOBJ, 4> originals_{};
};

}  // namespace fetchora::win32
