/*
 * Turns database rows into the table of texts that the exporters take. Titles and cells are both
 * produced by walking kRecordColumns, so they stay in the same order and number.
 */
#include "store/grid_columns.h"

namespace fetchora::store {
namespace {

// Checks the shape only, not the ranges: "2024-99-99 00:00:00" passes.
bool looksLikeDbTime(const std::string& s) {
  if (s.size() != 19) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool ok = (i == 4 || i == 7)     ? c == '-'
              : i == 10              ? c == ' '
              : (i == 13 || i == 16) ? c == ':'
                                     : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

// A field name not matched here falls through to Path, so a new column needs its own line.
std::string cellText(const RevRow& r, const std::string& field) {
  if (field == "iDate") return DisplayDate(r.iDate);
  if (field == "Nick") return r.Nick;
  if (field == "Name") return r.Name;
  if (field == "QQ") return r.QQ;
  return r.Path;
}

}  // namespace

std::string DisplayDate(const std::string& iDate) {
  // The check also guarantees that positions 4 and 7 exist and hold dashes.
  if (!looksLikeDbTime(iDate)) return iDate;
  std::string out = iDate;
  out[4] = '/';
  out[7] = '/';
  return out;
}

GridTable MakeGridTable(const std::vector<RevRow>& rows) {
  GridTable t;
  for (const auto& c : kRecordColumns) t.titles.emplace_back(c.title);
  for (const auto& r : rows) {
    std::vector<std::string> cells;
    for (const auto& c : kRecordColumns) cells.push_back(cellText(r, c.field));
    t.rows.push_back(std::move(cells));
  }
  return t;
}

}  // namespace fetchora::store
