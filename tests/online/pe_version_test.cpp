/*
 * Checks reading a program file's name and version from its version resource, and parsing and
 * ordering version texts. The files are built in memory by the signed fixtures; damaged ones are
 * made by altering a good one, and must raise an exception.
 */
#include "online/pe_version.h"

#include <gtest/gtest.h>

#include "signed_fixtures.h"

namespace fetchora::online::testing {
namespace {

TEST(PeVersionTest, ReadsTheNameAndFileVersionOfTheVersionResource) {
  const PeVersionInfo info = ReadPeVersionInfo(ReleaseFile("daZurazo.dll", "15.12.01"));
  EXPECT_EQ(info.originalFilename, "daZurazo.dll");
  EXPECT_EQ(info.fileVersion, ParseFileVersion("15.12.1"));
}

TEST(PeVersionTest, FilesWithoutAReadableVersionResourceAreRefused) {
  const std::string good = ReleaseFile("Fetchora.exe", "15.12.01");
  // A program file with no resources has an exception type of its own.
  EXPECT_THROW(ReadPeVersionInfo(MinimalPe("no resources")), NoVersionResource);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a program file", "plain text that is long enough to be read as a header ......."},
      {"cut off in the resources", good.substr(0, good.size() - 300)},
      {"a block longer than the resource",
       [&] {
         std::string b = good;
         // Both bytes of the block's 16-bit length become 0xFF, so it claims 65535 bytes.
         b[0x400 + 88] = static_cast<char>(0xFF);
         b[0x400 + 89] = static_cast<char>(0xFF);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ReadPeVersionInfo(c.bytes), SignatureError);
  }
}

TEST(PeVersionTest, VersionTextsCompareAsNumbers) {
  EXPECT_LT(ParseFileVersion("15.11.20"), ParseFileVersion("15.12.01"));
  // The first part decides, although 1 is less than 11 in the second.
  EXPECT_LT(ParseFileVersion("15.11.20"), ParseFileVersion("16.1.5"));
  // Leading zeros do not count, and a missing fourth part equals 0.
  EXPECT_EQ(ParseFileVersion("15.12.01"), ParseFileVersion("15.12.1.0"));
  EXPECT_EQ(ParseFileVersion("15.12.01").text(), "15.12.1");
  // Each part must be a number that fits 16 bits, which 70000 does not, and there are at most
  // four.
  for (const char* bad : {"", "beta", "15..1", "15.1.x", "70000.1.1", "1.2.3.4.5"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseFileVersion(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace fetchora::online::testing
