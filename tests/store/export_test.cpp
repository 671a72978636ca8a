#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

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
    "sys.stdout.buffer.write(s.name.encode('utf-8') + b'\\n' + out.encode('utf-8'))\n";

TEST(ExportXls, EveryCellReadsBackIntact) {
  std::string python = pythonWithXlrd();
  if (python.empty()) GTEST_SKIP() << "python3-xlrd is not installed";

  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 100; ++i) {
    std::string n = std::to_string(i);
    rows.push_back({"2026/12/15 08:00:" + std::string(i < 10 ? "0" : "") + n, "联系人" + n,
                    "文件 " + n + ".docx", "1000" + n, "D:\\接收\\" + n});
  }
  rows[7][4] = std::string(5000, 'p') + "尾";  // longer than one record: the string table continues
  rows[8][2] = "";
  rows[9][1] = "😀 'quoted' \"double\"";

  auto dir = std::filesystem::temp_directory_path() / ("fetchora-xls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "out.xls";
  { std::ofstream(file, std::ios::binary) << ExportAsXls(table(rows)); }
  std::ofstream(dir / "read.py") << kReadCells;
  int status = 0;
  std::string got = runCommand(python + " " + (dir / "read.py").string() + " " + file.string(), status);
  std::filesystem::remove_all(dir);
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

}  // namespace
}  // namespace fetchora::store
