// Snapshots of the desktop's windows and the small helpers the intake and
// the receive engine share.
#pragma once

#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/window_records.h"

namespace fetchora::core {

// Snapshot of one top-level window (title and class at most 259 units).
TWinInfo GetWinInfo(Runtime& rt, platform::Hwnd h);
// Top-level windows in z-order whose class contains `classText` and whose
// title contains `titleText` (case counts; an empty text does not filter).
TWinHandle GetWinHandles(Runtime& rt, const std::string& classText, const std::string& titleText,
                         bool visibleOnly);
// QQ number of the account signed in to the QQ process owning `h`; "0" when
// unknown.
std::string GetWindowQQ(Runtime& rt, platform::Hwnd h);
// True when `s` equals one element, ASCII letter case ignored.
bool InArray(const std::vector<std::string>& list, const std::string& s);
// True for the title of a merged conversation window ("...等3个会话").
bool IsGroupMsg(const std::string& title);
// Image path of the process that owns `h`, or only its file name, or "".
std::string GetProcessPath(Runtime& rt, platform::Hwnd h);
// The file-name part of a Windows path.
std::string ExtractFileName(const std::string& path);

}  // namespace fetchora::core
