// The window classes of the view's own windows (the banner strip, the news
// pop-up, the browser host, the diagnostics window) and the routing of their
// messages to the object each window was created for.
#pragma once

#include <windows.h>

namespace fetchora::win32::view {

// Registers the class once per process; a second call does nothing.
void RegisterViewClass(const wchar_t* name, WNDPROC proc, LPCWSTR cursor, HBRUSH background);

// The object a window was created for: CreateWindowExW's creation
// parameter, kept in GWLP_USERDATA from WM_NCCREATE on; null before that and
// once the object has let go of the window.
template <typename T>
T* ViewOf(HWND h, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

}  // namespace fetchora::win32::view
