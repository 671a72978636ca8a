// HTML export: one table, titles in a header row.
#include "store/export/exporters.h"
#include "store/export/inert_cell.h"

namespace fetchora::store {
namespace {

// Works byte by byte, which leaves UTF-8 text intact because the bytes of its multi-byte
// characters never equal one of the escaped ASCII characters.
std::string escapeHtml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// InertCell runs before the escaping, so the apostrophe it adds is escaped too: "=1" is written as
// "&#39;=1". The tag is inserted as given and must be a plain element name.
void appendRow(std::string& out, const std::vector<std::string>& cells, const char* tag) {
  out += "<tr>";
  for (const auto& c : cells)
    out += std::string("<") + tag + ">" + escapeHtml(InertCell(c)) + "</" + tag + ">";
  out += "</tr>\r\n";
}

}  // namespace

std::string ExportAsHtml(const GridTable& table) {
  std::string out =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta "
      "charset=\"utf-8\">\r\n<title>接收记录</title>\r\n</head>\r\n"
      "<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<thead>\r\n";
  appendRow(out, table.titles, "th");
  out += "</thead>\r\n<tbody>\r\n";
  for (const auto& row : table.rows) appendRow(out, row, "td");
  out += "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n";
  return out;
}

}  // namespace fetchora::store
