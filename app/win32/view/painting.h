// Drawing of the parts the system controls do not draw as the form wants:
// the page control's tabs, the start button, panel borders, the check
// group's frame, the promotional picture and the banner's place.
#pragma once

#include <windows.h>

#include "shell/form_control.h"

namespace fetchora::win32::view {

// One tab: highlight-coloured with white text, the selected one white with
// its text in the hot-light colour; the upper corners cut.
void PaintTab(const DRAWITEMSTRUCT& di, HFONT font);

// The start button: picture (48 x 48) above the caption in the font colour.
void PaintPlanButton(const DRAWITEMSTRUCT& di, const shell::Control& button, HFONT font, int dpi);

// A multi-line label: its lines evenly spaced over its height.
void PaintLabelLines(const DRAWITEMSTRUCT& di, const shell::Control& label, HFONT font);

// A container's background and border; true when it painted.
void PaintContainer(HWND h, const shell::Control& control, HBRUSH background, HFONT font, int dpi);

}  // namespace fetchora::win32::view
