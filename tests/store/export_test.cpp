#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "store/export/exporters.h"

namespace fetchora::store {
namespace {

GridTable table(std::vector<std::vector<std::string>> rows) {
  GridTable t;
  for (const auto& c : kRecordColumns) t.titles.emplace_back(c.title);
  t.rows = std::move(rows);
  return t;
}

const char* kBom = "\xEF\xBB\xBF";

TEST(ExportCsv, QuotesOnlyWhereNeeded) {
  std::string out =
      ExportAsCsv(table({{"2026/12/15 08:00:00", "小明", "a,b.txt", "say \"hi\"", "line\r\nbreak"}}));
  EXPECT_EQ(out, std::string(kBom) + "日期,昵称,文件名,QQ,存放路径\r\n" +
                     "2026/12/15 08:00:00,小明,\"a,b.txt\",\"say \"\"hi\"\"\",\"line\r\nbreak\"\r\n");
}

TEST(ExportText, TabSeparatedLinesWithoutBreaksInCells) {
  std::string out = ExportAsText(table({{"d", "n", "a\tb", "q", "p\r\nq"}}));
  EXPECT_EQ(out, std::string(kBom) + "日期\t昵称\t文件名\tQQ\t存放路径\r\nd\tn\ta b\tq\tp  q\r\n");
}

TEST(ExportHtml, TitlesAndEscapedCells) {
  std::string out = ExportAsHtml(table({{"d", "<b>&", "it's \"x\"", "q", "p"}}));
  EXPECT_NE(out.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(out.find("<tr><th>日期</th><th>昵称</th><th>文件名</th><th>QQ</th><th>存放路径</th></tr>"),
            std::string::npos);
  EXPECT_NE(out.find("<td>&lt;b&gt;&amp;</td><td>it&#39;s &quot;x&quot;</td>"), std::string::npos);
}

TEST(ExportRtf, TableRowsWithEscapedText) {
  std::string out = ExportAsRtf(table({{"d", "香{}\\", "😀", "q", "p"}}));
  EXPECT_EQ(out.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(out.find("\\u26085?\\u26399?\\cell"), std::string::npos) << "日期";
  EXPECT_NE(out.find("\\u-26215?\\{\\}\\\\\\cell"), std::string::npos) << "香 is above 0x7FFF";
  EXPECT_NE(out.find("\\u-10179?\\u-8704?\\cell"), std::string::npos) << "a surrogate pair";
  std::size_t rows = 0;
  for (std::size_t at = out.find("\\row"); at != std::string::npos; at = out.find("\\row", at + 1)) ++rows;
  EXPECT_EQ(rows, 2u);
}

// --- contact text that looks like a formula ---------------------------------

// A nickname or file name that begins like a formula (or with a tab or CR)
// must not come alive when the export is opened in a spreadsheet.
const std::vector<std::vector<std::string>> kFormulaRows = {
    {"2026/12/15 08:00:00", "=HYPERLINK(\"http://x\")", "+1.txt", "-2", "@SUM(A1)"},
    {"d", "\tTab", "\rCR", "a=b", "D:\\in"},
};

struct FormulaCase {
  ExportFormat format;
  std::string rows;  // what the rows come out as
};

class FormulaCells : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaCells, StartWithAnApostropheInFilesReadAsTypedText) {
  const std::string out = ExportTable(GetParam().format, table(kFormulaRows));
  EXPECT_NE(out.find(GetParam().rows), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormulaCells,
    ::testing::Values(
        FormulaCase{ExportFormat::Csv,
                    "\r\n2026/12/15 08:00:00,\"'=HYPERLINK(\"\"http://x\"\")\",'+1.txt,'-2,'@SUM(A1)\r\n"
                    "d,'\tTab,\"'\rCR\",a=b,D:\\in\r\n"},
        FormulaCase{ExportFormat::Text,
                    "\r\n2026/12/15 08:00:00\t'=HYPERLINK(\"http://x\")\t'+1.txt\t'-2\t'@SUM(A1)\r\n"
                    "d\t' Tab\t' CR\ta=b\tD:\\in\r\n"},
        FormulaCase{ExportFormat::Html,
                    "<tr><td>2026/12/15 08:00:00</td><td>&#39;=HYPERLINK(&quot;http://x&quot;)</td>"
                    "<td>&#39;+1.txt</td><td>&#39;-2</td><td>&#39;@SUM(A1)</td></tr>\r\n"
                    "<tr><td>d</td><td>&#39;\tTab</td><td>&#39;\rCR</td><td>a=b</td><td>D:\\in</td></tr>"},
        // A document, not a sheet: the text stays as written.
        FormulaCase{ExportFormat::Rtf, " =HYPERLINK(\"http://x\")\\cell\r\n"}));

// The records of the BIFF stream from the workbook's first BOF to the
// sheet's EOF, as (type, data).
std::vector<std::pair<std::uint16_t, std::string>> biffRecords(const std::string& file) {
  const std::string globalsBof("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
  std::size_t at = file.find(globalsBof);
  std::vector<std::pair<std::uint16_t, std::string>> records;
  int eofs = 0;
  while (at != std::string::npos && at + 4 <= file.size() && eofs < 2) {
    const auto u16 = [&](std::size_t i) {
      return static_cast<std::uint16_t>(static_cast<unsigned char>(file[i]) |
                                        static_cast<unsigned char>(file[i + 1]) << 8);
    };
    const std::uint16_t type = u16(at);
    const std::uint16_t size = u16(at + 2);
    records.emplace_back(type, file.substr(at + 4, size));
    if (type == 0x000A) ++eofs;
    at += 4u + size;
  }
  return records;
}

std::string utf16le(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// Excel takes an XLS cell stored as text for text: no apostrophe is needed,
// and none may be added to the contact's name.
TEST(FormulaCells, StayTextCellsAsWrittenInXls) {
  const auto records = biffRecords(ExportAsXls(table(kFormulaRows)));
  ASSERT_FALSE(records.empty());
  std::size_t textCells = 0;
  std::string strings;
  for (const auto& [type, data] : records) {
    EXPECT_NE(type, 0x0006) << "a formula cell";
    if (type == 0x00FD) ++textCells;
    if (type == 0x00FC || type == 0x003C) strings += data;
  }
  EXPECT_EQ(textCells, 3 * kRecordColumns.size());
  for (const char16_t* cell : {u"=HYPERLINK(\"http://x\")", u"+1.txt", u"-2", u"@SUM(A1)", u"\tTab"}) {
    const std::string text = utf16le(cell);
    const std::size_t at = strings.find(text);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(strings.substr(at - 2, 2), utf16le(u"'"));
  }
}

// --- XLS, read back by xlrd when the machine has it ----------------------

std::string runCommand(const std::string& cmd, int& status) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  status = pclose(pipe.release());
  return out;
}

std::string pythonWithXlrd() {
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    int status = 0;
    runCommand(std::string(py) + " -c 'import xlrd' 2>/dev/null", status);
    if (status == 0) return py;
  }
  return {};
}

// Every cell of the first sheet: cells separated by US, rows by RS.
constexpr const char* kReadCells =
    "import sys, xlrd\n"
    "b = xlrd.open_workbook(sys.argv[1])\n"
    "s = b.sheet_by_index(0)\n"
    "out = '\\x1e'.join('\\x1f'.join(str(s.cell_value(r, c)) for c in range(s.ncols)) for r in "
    "range(s.nrows))\n"
    "sys.stdout.buffer.write(s.name.encode('utf-8') + b'\\n' + out.encode('utf-8'))\n"
    // The EXTSST index (Excel's shortcut into the string table) must point
    // at the start of every dsst-th string.
    "import struct\n"
    "from xlrd import compdoc\n"
    "wb = compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=sys.stderr).get_named_stream('Workbook')\n"
    "pos, recs = 0, []\n"
    "while True:\n"
    "  t, n = struct.unpack_from('<HH', wb, pos)\n"
    "  recs.append((pos, t, n))\n"
    "  if t == 0x0A: break\n"
    "  pos += 4 + n\n"
    "ext = [r for r in recs if r[1] == 0xFF][0]\n"
    "dsst = struct.unpack_from('<H', wb, ext[0] + 4)[0]\n"
    "cells = [s.cell_value(r, c) for r in range(s.nrows) for c in range(s.ncols)]\n"
    "lengths = [len(x.encode('utf-16-le')) // 2 for x in cells]  # one string per cell, in cell order\n"
    "for k in range((ext[2] - 2) // 8):\n"
    "  ib, cb = struct.unpack_from('<IH', wb, ext[0] + 6 + 8 * k)\n"
    "  home = [r for r in recs if r[0] <= ib < r[0] + 4 + r[2]][0]\n"
    "  cch, flags = struct.unpack_from('<HB', wb, ib)\n"
    "  if ib - home[0] != cb or cch != lengths[k * dsst] or flags != 1: sys.exit('bad EXTSST entry %d' % "
    "k)\n";

// 100 rows of Chinese text, with quotes, braces, a long cell and an emoji.
std::vector<std::vector<std::string>> sampleRows() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 100; ++i) {
    std::string n = std::to_string(i);
    rows.push_back({"2026/12/15 08:00:" + std::string(i < 10 ? "0" : "") + n, "联系人" + n,
                    "文件 " + n + ".docx", "1000" + n, "D:\\接收\\" + n});
  }
  rows[7][4] = std::string(5000, 'p') + "尾";  // longer than one record: the string table continues
  rows[8][2] = "";
  rows[9][1] = "😀 'quoted' \"double\" {braces} back\\slash";
  return rows;
}

// A scratch folder, removed with everything in it.
struct ScratchDir {
  ScratchDir(const std::string& tag)
      : path(std::filesystem::temp_directory_path() /
             ("fetchora-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
    return (path / name).string();
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path path;
};

TEST(ExportXls, EveryCellReadsBackIntactInXlrd) {
  std::string python = pythonWithXlrd();
  if (python.empty()) GTEST_SKIP() << "python3-xlrd is not installed";
  auto rows = sampleRows();
  ScratchDir dir("xls");
  std::string file = dir.write("out.xls", ExportAsXls(table(rows)));
  std::string script = dir.write("read.py", kReadCells);
  int status = 0;
  std::string got = runCommand(python + " " + script + " " + file, status);
  ASSERT_EQ(status, 0) << got;

  std::string expected = "接收记录\n";
  auto addRow = [&](const std::vector<std::string>& r, bool first) {
    if (!first) expected += '\x1e';
    for (std::size_t c = 0; c < r.size(); ++c) expected += (c ? "\x1f" : "") + r[c];
  };
  addRow(table({}).titles, true);
  for (const auto& r : rows) addRow(r, false);
  EXPECT_EQ(got, expected);
}

// The LibreOffice filters the office test converts with: reading XLS and
// RTF, writing CSV and text. scripts/install-deps.sh installs them all.
constexpr std::array<std::pair<const char*, const char*>, 4> kOfficeFilters = {{
    {"MS Excel 97", "libreoffice-calc-nogui"},
    {"Text - txt - csv (StarCalc)", "libreoffice-calc-nogui"},
    {"Rich Text Format", "libreoffice-writer-nogui"},
    {"Text (encoded)", "libreoffice-writer-nogui"},
}};

// Why the office test cannot run here, or empty when it can: an office
// without one of the filters converts to nothing (an installed Calc
// without Writer makes an empty RTF conversion).
std::string missingOfficeFilter() {
  int status = 0;
  const std::string registry = runCommand(
      "d=$(dirname \"$(readlink -f \"$(command -v soffice)\")\")/../share/registry && "
      "[ -d \"$d\" ] && printf %s \"$d\"",
      status);
  if (status != 0) return "LibreOffice is not installed (no soffice with its filter registry)";
  for (const auto& [filter, package] : kOfficeFilters) {
    runCommand("grep -qsF 'oor:name=\"" + std::string(filter) + "\"' '" + registry + "'/*.xcd", status);
    if (status != 0)
      return "LibreOffice lacks the filter \"" + std::string(filter) + "\" (Debian package " + package + ")";
  }
  return {};
}

// LibreOffice converts the XLS to CSV and the RTF to text; every cell must
// come out as written. Slow (two office starts); skipped, saying which
// filter is missing, where the office is not complete.
TEST(ExportOffice, XlsAndRtfOpenInLibreOfficeWithEveryCell) {
  if (std::string missing = missingOfficeFilter(); !missing.empty()) GTEST_SKIP() << missing;
  int status = 0;
  auto rows = sampleRows();
  rows[7][4] = "长路径";  // LibreOffice's text export wraps very long lines
  ScratchDir dir("office");
  dir.write("t.xls", ExportAsXls(table(rows)));
  dir.write("t.rtf", ExportAsRtf(table(rows)));
  const std::string office = "cd " + dir.path.string() +
                             " && timeout 300 soffice -env:UserInstallation=file://" + dir.path.string() +
                             "/profile --headless --convert-to ";
  runCommand(office + "'csv:Text - txt - csv (StarCalc):44,34,76' t.xls >/dev/null 2>&1", status);
  ASSERT_EQ(status, 0);
  runCommand(office + "'txt:Text (encoded):UTF8' t.rtf >/dev/null 2>&1", status);
  ASSERT_EQ(status, 0);
  ASSERT_FALSE(dir.read("t.csv").empty()) << "the XLS was not converted";
  ASSERT_FALSE(dir.read("t.txt").empty()) << "the RTF was not converted";

  std::string csv = ExportAsCsv(table(rows));
  csv = csv.substr(3);  // LibreOffice writes no byte-order mark, and LF line ends
  for (std::size_t at; (at = csv.find("\r\n")) != std::string::npos;) csv.replace(at, 2, "\n");
  EXPECT_EQ(dir.read("t.csv"), csv);

  // Writer's text export puts each table cell on a line of its own.
  std::string expected = kBom;
  for (const auto& t : table({}).titles) expected += t + "\n";
  for (const auto& r : rows)
    for (const auto& c : r) expected += c + "\n";
  expected += "\n";  // the paragraph after the table
  EXPECT_EQ(dir.read("t.txt"), expected);
}

}  // namespace
}  // namespace fetchora::store
