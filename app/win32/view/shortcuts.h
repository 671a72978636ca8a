// Key shortcuts of the form's actions ("Shift+F9"), seen from any of the
// window's controls.
#pragma once

#include <windows.h>

#include <string>

#include "shell/form.h"

namespace fetchora::win32::view {

// Whether the key pressed now, with the modifier keys held, is `shortcut`.
bool MatchesShortcut(const std::string& shortcut, WPARAM virtualKey);

// The action whose shortcut the key is, or null.
shell::Control* ActionForKey(shell::Form& form, WPARAM virtualKey);

}  // namespace fetchora::win32::view
