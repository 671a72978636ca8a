// The declarative table of the main window: every control with its name,
// kind, tag, texts, entries, built-in state and layout, in creation order.
// The headless view and the Win32 view both create their controls from it.
#pragma once

#include <vector>

#include "shell/form_control.h"

namespace fetchora::shell {

// Window class and name of the main window.
inline constexpr const char* kMainFormName = "Fetchora";

// Layout at 96 dpi; the start-up sizes the window for the screen.
const std::vector<ControlSpec>& MainFormControls();

}  // namespace fetchora::shell
