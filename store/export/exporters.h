// The five export formats of the records grid. Each turns the grid's table
// (column titles, then one line per row) into the bytes of one file. Text
// from contacts never becomes a live formula in a spreadsheet: the text,
// CSV and HTML exports give a cell that begins like one a leading "'"
// (InertCell); the XLS cells are stored as text and the RTF is a document.
#pragma once

#include <string>

#include "store/grid_columns.h"

namespace fetchora::store {

enum class ExportFormat { Xls, Text, Csv, Html, Rtf };

// A BIFF8 workbook in a compound file, one sheet.
std::string ExportAsXls(const GridTable& table);
// Tab-separated lines, UTF-8 with a byte-order mark, CR LF.
std::string ExportAsText(const GridTable& table);
// RFC 4180: comma-separated, quoted where needed, UTF-8 with a byte-order mark.
std::string ExportAsCsv(const GridTable& table);
// A UTF-8 HTML page with one table.
std::string ExportAsHtml(const GridTable& table);
// An RTF document with one table; non-ASCII text as \u escapes.
std::string ExportAsRtf(const GridTable& table);

std::string ExportTable(ExportFormat format, const GridTable& table);

}  // namespace fetchora::store
