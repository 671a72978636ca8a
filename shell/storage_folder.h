// The storage folder field GlobalPath: its button picks the folder, a
// double-click opens it in the file manager.
#pragma once

#include <string>

#include "platform/platform.h"
#include "shell/form.h"

namespace fetchora::shell {

// The path with one "\" at its end.
std::string WithTrailingBackslash(std::string path);

// Opens the folder dialog at the field's folder; the chosen folder goes into
// the field, and a folder that does not exist is reported (the field keeps
// it all the same).
void GlobalPathButtonClick(platform::Platform& os, platform::Hwnd owner, Control& path);
// Opens the field's folder with the verb "Open".
void GlobalPathDblClick(platform::Platform& os, platform::Hwnd owner, Control& path);

}  // namespace fetchora::shell
