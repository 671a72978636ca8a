// The whole update with real signatures: only the trusted publisher's
// unaltered files are installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/pe_version.h"
#include "online/update_check.h"
#include "signed_fixtures.h"
#include "update_world.h"

namespace fetchora::online::testing {
namespace {

// Trusts one freshly made publisher by its thumbprint and serves a correctly signed library from
// the start, so a test needs to vary only the program file.
class SignedUpdateTest : public UpdateWorld {
 protected:
  // The publisher and the URLs are declared further down but are initialized before this body
  // runs, so it can use them.
  SignedUpdateTest() {
    verifier_ = MakePublisherVerifier(publisher_.thumbprint());
    serveManifest("[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl + "\r\n");
    serve(kLibraryUrl, publisher_.sign(ReleaseFile("daZurazo.dll", "15.12.01")));
  }
  TestPublisher publisher_{"Morvane Test Publisher"};
  const std::string kProgramUrl = url("/files/Fetchora.exe");
  const std::string kLibraryUrl = url("/files/daZurazo.dll");
};

TEST_F(SignedUpdateTest, InstallsOnlyTheTrustedPublishersUnalteredProgram) {
  const std::string good = publisher_.sign(ReleaseFile("Fetchora.exe", "15.12.01"));
  std::string altered = good;
  // The payload starts at 0x200 with the file name, so this turns the 'F' into 'f': one bit
  // changed after signing.
  altered[0x200] ^= 0x20;
  TestPublisher stranger("Someone Else");
  // Three ways to fail: no signature at all, a signature that no longer fits the bytes, and an
  // intact signature by a certificate with another thumbprint.
  for (const std::string& refused : {ReleaseFile("Fetchora.exe", "15.12.01"), altered,
                                     stranger.sign(ReleaseFile("Fetchora.exe", "15.12.01"))}) {
    serve(kProgramUrl, refused);
    checkUpdate("15.12.01");
    EXPECT_EQ(read(kProgramFile), oldProgram_);
    // The library served is good in each round, yet it must not be installed without its program
    // file.
    EXPECT_EQ(read(kLibraryFile), oldLibrary_);
    EXPECT_EQ(host_.restarts, 0);
  }
  const std::vector<std::string> boxes = boxTexts();
  // One message per refused file. The good file below then goes through the same steps, which
  // shows that only the program file was at fault.
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(kFileFailedText)), 3);

  serve(kProgramUrl, good);
  checkUpdate("15.12.01");
  EXPECT_EQ(read(kProgramFile), good);
  EXPECT_EQ(host_.restarts, 1);
  EXPECT_TRUE(tempFiles().empty());
}

// The version resource lies inside what the signature covers: a file whose
// name or version was changed after signing is refused as altered.
TEST_F(SignedUpdateTest, TheNameAndVersionAreReadFromTheSignedFile) {
  const std::string good = publisher_.sign(ReleaseFile("Fetchora.exe", "15.12.01"));
  const PeVersionInfo info = ReadPeVersionInfo(good);
  EXPECT_EQ(info.originalFilename, "Fetchora.exe");
  // The version is compared as numbers, so "01" reads back as 1.
  EXPECT_EQ(info.fileVersion.text(), "15.12.1");
  std::string renamed = good;
  // Both names have 12 characters, 23 bytes without the last zero byte, so the swap moves nothing
  // else in the file. The lengths are given because of the zero bytes inside.
  const std::string from("F\0e\0t\0c\0h\0o\0r\0a\0.\0e\0x\0e", 23);
  const std::size_t at = renamed.rfind(from);
  ASSERT_NE(at, std::string::npos);
  renamed.replace(at, from.size(), std::string("d\0a\0Z\0u\0r\0a\0z\0o\0.\0d\0l\0l", 23));
  EXPECT_EQ(ReadPeVersionInfo(renamed).originalFilename, "daZurazo.dll");
  // The renamed program is listed as the library, so the name in its resource agrees with the
  // manifest entry.
  serveManifest("[files]\r\ndaZurazo.dll=" + kProgramUrl + "\r\n");
  serve(kProgramUrl, renamed);
  checkUpdate("15.12.01");
  EXPECT_EQ(read(kLibraryFile), oldLibrary_);
  EXPECT_EQ(host_.restarts, 0);
}

TEST_F(UpdateWorld, AReportDuringAnUpdateStartsNoSecondOne) {
  answerFirstQuestion(sim::DialogAnswer::Kind::Cancel);
  onUiThread([&](core::Runtime& rt) {
    Updater updater(rt, host_, settings_, verifier_);
    updater.CheckUpdate("15.12.01");
    updater.CheckUpdate("15.12.01");  // the banner reloaded while the question is open
    updater.join();
    updater.CheckUpdate("15.12.01");  // a later report asks again
    updater.join();
  });
  // Three reports, two questions: the second report arrives while the first question is open and
  // adds none, and Cancel does not stop the later report from asking.
  EXPECT_THAT(boxTexts(), ::testing::ElementsAre(kAskUpdateText, kAskUpdateText));
}

}  // namespace
}  // namespace fetchora::online::testing
