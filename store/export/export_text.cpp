// Plain-text and CSV exports.
#include "store/export/exporters.h"
#include "store/export/inert_cell.h"

namespace fetchora::store {
namespace {

// The byte-order mark lets spreadsheet programs recognise the file as UTF-8 instead of reading it
// in the local code page.
constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kCrLf = "\r\n";

// A tab or line break inside a cell would break the line structure.
std::string textCell(const std::string& cell) {
  // InertCell must see the raw cell: a leading tab gets its apostrophe first and only then becomes
  // a blank.
  const std::string s = InertCell(cell);
  std::string out;
  for (char c : s) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

std::string csvCell(const std::string& cell) {
  const std::string s = InertCell(cell);
  // Only a cell with a comma, quote or line break is quoted, and quotes inside it are doubled: a"b
  // becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Shared by both formats; the cell function must return text in which the separator can no longer
// be mistaken for a column break.
template <typename CellFn>
std::string joinLines(const GridTable& table, char separator, CellFn cell) {
  std::string out = kBom;
  auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) out += separator;
      out += cell(cells[i]);
    }
    out += kCrLf;
  };
  line(table.titles);
  for (const auto& row : table.rows) line(row);
  return out;
}

}  // namespace

std::string ExportAsText(const GridTable& table) {
  return joinLines(table, '\t', textCell);
}

std::string ExportAsCsv(const GridTable& table) {
  return joinLines(table, ',', csvCell);
}

}  // namespace fetchora::store
