// The form's pop-up menus as real menus: the tray menu (owner-drawn) and
// the records grid's menu. The chosen item comes back as its control.
#pragma once

#include <windows.h>

#include "shell/form.h"

namespace fetchora::win32::view {

// Opens the menu named `menu` at the cursor, owned by `owner`; the chosen
// item, or null.
shell::Control* TrackFormMenu(shell::Form& form, const std::string& menu, HWND owner, bool ownerDrawn);

// WM_MEASUREITEM / WM_DRAWITEM of an owner-drawn item (item data: the
// control).
void MeasureMenuItem(MEASUREITEMSTRUCT& mi, HWND owner, HFONT font);
void DrawMenuItem(const DRAWITEMSTRUCT& di, HFONT font);

}  // namespace fetchora::win32::view
