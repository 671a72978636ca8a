// Owners of the GDI and user objects the view creates: fonts, brushes,
// menus and icons.
#pragma once

#include <windows.h>

#include "platform/win32/unique_resource.h"

namespace fetchora::win32::view {

template <typename T>
struct GdiObjectTraits {
  using Value = T;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  // DeleteObject fails on an object still selected into a device context, so a Selected must end
  // before the owner of its font, brush or pen.
  static void close(Value v) { DeleteObject(v); }
};
using UniqueFont = UniqueResource<GdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueResource<GdiObjectTraits<HBRUSH>>;
using UniquePen = UniqueResource<GdiObjectTraits<HPEN>>;

struct MenuTraits {
  using Value = HMENU;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  // Destroys submenus too, so a submenu attached to an owned menu must not have an owner of its
  // own.
  static void close(Value v) { DestroyMenu(v); }
};
using UniqueMenu = UniqueResource<MenuTraits>;

struct IconTraits {
  using Value = HICON;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  // For icons created by the program; a shared icon, such as one from LoadIcon, must not be given
  // to this owner.
  static void close(Value v) { DestroyIcon(v); }
};
using UniqueIcon = UniqueResource<IconTraits>;

// An object selected into a device context until the scope ends.
class Selected {
 public:
  // SelectObject returns the object it displaces, which the destructor puts back. Nested
  // selections on one context therefore have to end in reverse order.
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~Selected() { SelectObject(dc_, old_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// BeginPaint / EndPaint.
class PaintScope {
 public:
  // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
  // Use this only while handling that message.
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd) { dc_ = BeginPaint(hwnd_, &ps_); }
  ~PaintScope() { EndPaint(hwnd_, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
};

// Takes 0xRRGGBB, while a COLORREF keeps red in its lowest byte: 0xFF8000 becomes 0x0080FF. Bits
// above the lower 24 are dropped.
inline COLORREF toColorRef(unsigned rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace fetchora::win32::view
