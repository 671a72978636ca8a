// The real window of each kind of control, created from its table row.
#pragma once

#include <windows.h>

#include "app/win32/view/view_item.h"

namespace fetchora::win32::view {

// Window rectangle of the folder button inside a folder edit's bounds.
constexpr int kFolderButtonWidth = 22;
// Height of the page control's tabs at 96 dpi.
constexpr int kTabHeight = 25;

// Creates the windows of `control` inside `parent` at `r` (parent client
// pixels). Actions, menus and the form itself get none.
ViewItem CreateControlWindows(shell::Control& control, HWND parent, const RECT& r, int dpi);

// "<a href=...>caption</a>" for a link control.
std::wstring LinkMarkup(const shell::Control& control);

}  // namespace fetchora::win32::view
