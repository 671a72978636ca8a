// A small modal box that asks for one line of text, built at run time from
// an in-memory dialog template (no resource file needed).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace fetchora::win32 {

// The text the user confirmed with OK, or nullopt for Cancel or a closed box.
std::optional<std::wstring> runInputBox(HWND owner, const std::wstring& caption, const std::wstring& prompt,
                                        const std::wstring& defaultText);

}  // namespace fetchora::win32
