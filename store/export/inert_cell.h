// Cells of the exports that a spreadsheet reads as typed text (text, CSV,
// HTML): a cell that begins like a formula is given a leading apostrophe,
// so a contact's "=HYPERLINK(...)" nickname or file name stays text.
#pragma once

#include <string>

namespace fetchora::store {

// The cell with "'" in front when it begins with "=", "+", "-", "@", a tab
// or a CR; any other cell unchanged.
std::string InertCell(const std::string& cell);

}  // namespace fetchora::store
