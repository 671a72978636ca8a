// Icons of the program's own resources, loaded shared: the system keeps one
// copy for the life of the process and frees it itself, so these handles
// are borrowed and never destroyed.
#pragma once

#include <windows.h>

namespace fetchora::win32 {

// The icon of resource number `resource` at `cx` by `cy` pixels; null when
// the program has no such icon.
inline HICON LoadSharedIcon(int resource, int cx, int cy) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON, cx, cy, LR_SHARED));
}

}  // namespace fetchora::win32
