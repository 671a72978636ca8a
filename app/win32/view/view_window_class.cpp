/*
 * Registers a window class for the running module, unless one with that name is already there.
 */
#include "app/win32/view/view_window_class.h"

namespace fetchora::win32::view {

void RegisterViewClass(const wchar_t* name, WNDPROC proc, LPCWSTR cursor, HBRUSH background) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // A class that exists keeps its first procedure, cursor and background; the new arguments are
  // ignored.
  if (GetClassInfoExW(instance, name, &wc)) return;
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, cursor);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace fetchora::win32::view
