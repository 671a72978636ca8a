// The groups of the smoke program, one per platform service.
#pragma once

#include <optional>

#include "check.h"
#include "platform/win32/win32_platform.h"

namespace fetchora::win32::smoke {

// The fetch processes the smoke program is started as; their exit code, or
// nothing when it was started as itself.
std::optional<int> runFetchProcess();

void checkClock(Win32Platform& os, Checks& c);
void checkThreads(Win32Platform& os, Checks& c);
void checkInput(Win32Platform& os, Checks& c);
void checkFiles(Win32Platform& os, Checks& c);
void checkRegistry(Win32Platform& os, Checks& c);
void checkWindows(Win32Platform& os, Checks& c);
void checkSystem(Win32Platform& os, Checks& c);
void checkAccessibility(Win32Platform& os, Checks& c);
void checkRemoteAccessibility(Win32Platform& os, Checks& c);
void checkDialogs(Win32Platform& os, Checks& c);
void checkHttpClient(Win32Platform& os, Checks& c);
void checkFetchProcess(Win32Platform& os, Checks& c);
void checkHandles(Win32Platform& os, Checks& c);

}  // namespace fetchora::win32::smoke
