/*
 * Feeds NormalWindowsPath one path per table row and compares the returned text exactly, so a
 * trailing backslash that is kept or lost decides the result.
 */
#include <gtest/gtest.h>

#include "core/naming_normal_path.h"

namespace fetchora::core {
namespace {

struct PathCase {
  const char* path;
  const char* expected;
};

class NormalWindowsPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(NormalWindowsPathTest, WritesThePathAsWindowsResolvesIt) {
  EXPECT_EQ(NormalWindowsPath(GetParam().path), GetParam().expected);
}

// Steps with .. stop at the root: three of them after D:\F still leave D:\x.txt, and on a share
// the root is \\srv\share, so a .. right below it removes nothing. A doubled backslash shrinks to
// one, except for the pair that opens a share path.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalWindowsPathTest,
    ::testing::Values(PathCase{"D:\\Filexxx\\2015-11-20\\Alice\\", "D:\\Filexxx\\2015-11-20\\Alice\\"},
                      PathCase{"D:\\F\\a.txt", "D:\\F\\a.txt"}, PathCase{"D:\\", "D:\\"},
                      PathCase{"D:\\F\\2015-11-20\\\\", "D:\\F\\2015-11-20\\"},
                      PathCase{"D:/F/x/", "D:\\F\\x\\"}, PathCase{"D:\\F\\.\\x", "D:\\F\\x"},
                      PathCase{"D:\\F\\a\\..\\b\\", "D:\\F\\b\\"},
                      PathCase{"D:\\F\\..\\..\\..\\x.txt", "D:\\x.txt"},
                      PathCase{"D:\\F\\Alice. \\report.txt.", "D:\\F\\Alice\\report.txt"},
                      PathCase{"\\\\srv\\share\\..\\x", "\\\\srv\\share\\x"},
                      PathCase{"\\\\srv\\share\\a\\\\b\\", "\\\\srv\\share\\a\\b\\"}, PathCase{"", ""}));

}  // namespace
}  // namespace fetchora::core
