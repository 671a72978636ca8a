// The whole update with real signatures: only the trusted publisher's
// unaltered files are installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "online/update_check.h"
#include "signed_fixtures.h"
#include "update_world.h"

namespace fetchora::online::testing {
namespace {

class SignedUpdateTest : public UpdateWorld {
 protected:
  SignedUpdateTest() {
    verifier_ = MakePublisherVerifier(publisher_.thumbprint());
    serveManifest("[files]\r\nFetchora.exe=" + kProgramUrl + "\r\n");
  }
  TestPublisher publisher_{"Morvane Test Publisher"};
  const std::string kProgramUrl = url("/files/Fetchora.exe");
};

TEST_F(SignedUpdateTest, InstallsOnlyTheTrustedPublishersUnalteredProgram) {
  const std::string good = publisher_.sign(MinimalPe("program 15.12.01"));
  std::string altered = good;
  altered[0x200] ^= 0x20;
  TestPublisher stranger("Someone Else");
  for (const std::string& refused : {MinimalPe("program 15.12.01"), altered, stranger.sign(MinimalPe("x"))}) {
    serve(kProgramUrl, refused);
    checkUpdate("15.12.01");
    EXPECT_EQ(read(kProgramFile), "old program");
    EXPECT_EQ(host_.restarts, 0);
  }
  const std::vector<std::string> boxes = boxTexts();
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(kFileFailedText)), 3);

  serve(kProgramUrl, good);
  checkUpdate("15.12.01");
  EXPECT_EQ(read(kProgramFile), good);
  EXPECT_EQ(host_.restarts, 1);
  EXPECT_TRUE(tempFiles().empty());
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
  EXPECT_THAT(boxTexts(), ::testing::ElementsAre(kAskUpdateText, kAskUpdateText));
}

}  // namespace
}  // namespace fetchora::online::testing
