/*
 * Checks SafePathElement, which turns an arbitrary name into a single element of a Windows path.
 * Three tables share one test body: names that must come back untouched, names that would change
 * the path or reach a device, and names whose end Windows would cut. The results are compared byte
 * for byte, so a different replacement or a different order of steps shows up.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/naming_safe_name.h"

namespace fetchora::core {
namespace {

struct NameCase {
  // A std::string and not a char pointer, so that a name can hold a zero byte; the row that does
  // so passes its length of 4 explicitly.
  std::string name;
  std::string expected;
};

class SafePathElementTest : public ::testing::TestWithParam<NameCase> {};

// The device rule has to hold for the name after its end is cut: CON. must give _CON and not the
// bare CON. A name of blanks alone gives one underscore, as an empty element would vanish from the
// path.
TEST_P(SafePathElementTest, MakesOneHarmlessElement) {
  EXPECT_EQ(SafePathElement(GetParam().name), GetParam().expected);
}

// A device name counts only when it is the whole part before the first dot, so CONSOLE.txt, COM10
// and a.nul stay as they are. An empty name stays empty.
INSTANTIATE_TEST_SUITE_P(OrdinaryNamesUnchanged, SafePathElementTest,
                         ::testing::Values(NameCase{"a.txt", "a.txt"},
                                           NameCase{"archive.tar.gz", "archive.tar.gz"},
                                           NameCase{"报告 2015 (终).docx", "报告 2015 (终).docx"},
                                           NameCase{".bashrc", ".bashrc"}, NameCase{"a..b", "a..b"},
                                           NameCase{"...a", "...a"}, NameCase{"CONSOLE.txt", "CONSOLE.txt"},
                                           NameCase{"con1", "con1"}, NameCase{"COM10", "COM10"},
                                           NameCase{"LPT", "LPT"}, NameCase{"nulx.txt", "nulx.txt"},
                                           NameCase{"a.nul", "a.nul"}, NameCase{"", ""}));

// Each forbidden character is replaced by one underscore, so C:\Windows gives C__Windows. In a
// name of nothing but dots and blanks the dots are replaced. A device name gets an underscore in
// front, whatever its case or extension.
INSTANTIATE_TEST_SUITE_P(
    HostileNamesDefused, SafePathElementTest,
    ::testing::Values(NameCase{".", "_"}, NameCase{"..", "__"}, NameCase{"...", "___"},
                      NameCase{". .", "_ _"}, NameCase{"a\\b", "a_b"}, NameCase{"../x", ".._x"},
                      NameCase{"C:x", "C_x"}, NameCase{"C:\\Windows", "C__Windows"},
                      NameCase{"a.txt:stream", "a.txt_stream"},
                      NameCase{"\\\\server\\share", "__server_share"}, NameCase{"a*?.txt", "a__.txt"},
                      NameCase{"tab\there", "tab_here"}, NameCase{std::string("..\0x", 4), ".._x"},
                      NameCase{"CON", "_CON"}, NameCase{"con", "_con"}, NameCase{"nul.txt", "_nul.txt"},
                      NameCase{"NUL.tar.gz", "_NUL.tar.gz"}, NameCase{"AUX .txt", "_AUX .txt"},
                      NameCase{"prn", "_prn"}, NameCase{"COM1", "_COM1"}, NameCase{"com0.log", "_com0.log"},
                      NameCase{"lpt9.log", "_lpt9.log"}, NameCase{"COM\xC2\xB9", "_COM\xC2\xB9"},
                      NameCase{"CONIN$", "_CONIN$"}, NameCase{"conout$.txt", "_conout$.txt"}));

// Windows drops dots and blanks from the end of a name; the cleaned name is
// the one the file really gets, so a record can name it.
INSTANTIATE_TEST_SUITE_P(EndsAsWindowsKeepsThem, SafePathElementTest,
                         ::testing::Values(NameCase{"report.txt.", "report.txt"}, NameCase{"a.txt ", "a.txt"},
                                           NameCase{"a. . ", "a"}, NameCase{"Alice.", "Alice"},
                                           NameCase{" a.txt", " a.txt"}, NameCase{"   ", "_"},
                                           NameCase{"CON.", "_CON"}, NameCase{"nul.txt ", "_nul.txt"},
                                           NameCase{"a:.", "a_"}));

}  // namespace
}  // namespace fetchora::core
