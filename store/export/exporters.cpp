/*
 * Picks the exporter for a format and returns its file bytes; exceptions such as the XLS size
 * limits pass through to the caller.
 */
#include "store/export/exporters.h"

namespace fetchora::store {

std::string ExportTable(ExportFormat format, const GridTable& table) {
  switch (format) {
    case ExportFormat::Xls:
      return ExportAsXls(table);
    case ExportFormat::Text:
      return ExportAsText(table);
    case ExportFormat::Csv:
      return ExportAsCsv(table);
    case ExportFormat::Html:
      return ExportAsHtml(table);
    case ExportFormat::Rtf:
      return ExportAsRtf(table);
  }
  // Reached only with a value outside the enumeration.
  return {};
}

}  // namespace fetchora::store
