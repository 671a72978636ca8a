/*
 * Looks only at a cell's first byte, so a plain "-5" also gets the apostrophe and becomes "'-5".
 */
#include "store/export/inert_cell.h"

#include <string_view>

namespace fetchora::store {

std::string InertCell(const std::string& cell) {
  static constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if (cell.empty() || kFormulaStarts.find(cell.front()) == std::string_view::npos) return cell;
  return "'" + cell;
}

}  // namespace fetchora::store
