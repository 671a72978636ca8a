// The records grid's find dialog (Ctrl+F in the grid): each "查找下一个"
// selects the next row, after the current one and round past the end,
// that holds the text in any column (ASCII letter case ignored).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace fetchora::win32::view {

using GridRows = std::vector<std::vector<std::string>>;

// The next row after `current` (none: from the top) holding `text`.
std::optional<std::size_t> NextRowWith(const GridRows& rows, std::optional<std::size_t> current,
                                       const std::string& text);

// Runs the dialog over `list` (a report-mode list view showing `rows`).
void RunGridFind(HWND owner, HWND list, const GridRows& rows);

}  // namespace fetchora::win32::view
