// Small looks at the desktop from outside, for the stage script; each prints
// to stdout and gives exit code 0 when the window was found:
//   "left top width height" of the first window of a class (or of its first
//   descendant of a class):
//   fakeqq.exe --rect CLASS [CHILD_CLASS]
// and a list of the visible top-level windows, for a look at a failed run:
//   fakeqq.exe --windows
// and the texts of a window's children (the program's diagnostics panes):
//   fakeqq.exe --texts CLASS
// and, to keep that window out of the screenshots while it collects lines:
//   fakeqq.exe --show CLASS minimise|restore
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fakeqq {

// The exit code of the probe the arguments name, or nothing when they name none.
std::optional<int> runProbe(const std::vector<std::wstring>& args);

}  // namespace fakeqq
