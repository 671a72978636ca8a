// RTF export: a table whose column widths follow the grid's.
#include <string>

#include "core/text.h"
#include "store/export/exporters.h"

namespace fetchora::store {
namespace {

constexpr int kTwipsPerPixel = 15;

std::string escapeRtf(const std::string& s) {
  std::string out;
  for (char16_t u : core::Utf8ToUtf16(s)) {
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u == '\n') {
      out += "\\line ";
    } else if (u == '\r') {
      // CR LF is one break; a lone CR is dropped.
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      // Signed 16-bit code unit, then the one-character fallback for readers
      // without Unicode.
      out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "?";
    }
  }
  return out;
}

std::string rowDefinition() {
  std::string out = "\\trowd\\trgaph60\\trleft0";
  int right = 0;
  for (const auto& c : kRecordColumns) {
    right += c.width * kTwipsPerPixel;
    out +=
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw1"
        "0";
    out += "\\cellx" + std::to_string(right);
  }
  return out + "\r\n";
}

void appendRow(std::string& out, const std::vector<std::string>& cells, bool bold) {
  out += rowDefinition();
  for (const auto& c : cells) {
    out += "\\pard\\intbl\\plain\\f0\\fs20";
    out += bold ? "\\b " : " ";
    out += escapeRtf(c) + "\\cell\r\n";
  }
  out += "\\row\r\n";
}

}  // namespace

std::string ExportAsRtf(const GridTable& table) {
  std::string out =
      "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
      "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n";
  appendRow(out, table.titles, true);
  for (const auto& row : table.rows) appendRow(out, row, false);
  out += "\\pard\\par\r\n}\r\n";
  return out;
}

}  // namespace fetchora::store
