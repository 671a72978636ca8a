// One control of the form and the windows that show it.
#pragma once

#include <windows.h>

#include "shell/form_control.h"

namespace fetchora::win32::view {

struct ViewItem {
  shell::Control* control = nullptr;
  HWND hwnd = nullptr;   // the control's window; null for actions and menus
  HWND extra = nullptr;  // a folder edit's button, a check group's check box
  int tabIndex = -1;     // tab sheets: their tab in the page control
};

// Whether the control's window holds the windows of its child controls.
// The id of the view's window subclasses.
inline constexpr UINT_PTR kSubclassId = 0xF0F0;

inline bool IsContainer(shell::ControlKind kind) {
  using K = shell::ControlKind;
  return kind == K::Form || kind == K::Panel || kind == K::TabSheet || kind == K::CheckGroup;
}

inline bool IsTextEdit(shell::ControlKind kind) {
  using K = shell::ControlKind;
  return kind == K::Edit || kind == K::FolderEdit || kind == K::PlainEdit || kind == K::Memo;
}

}  // namespace fetchora::win32::view
