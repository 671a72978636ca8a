#include "online/update_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/text.h"
#include "update_world.h"

namespace fetchora::online::testing {
namespace {

using ::testing::ElementsAre;
using Answer = sim::DialogAnswer::Kind;

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class UpdateCheckTest : public UpdateWorld {
 protected:
  const std::string kProductPage = url(kProductPagePath);
  const std::string kLibraryUrl = url("/get?a=b&name=daZurazo.dll");
  const std::string kProgramUrl = url("/get?a=b&name=Fetchora.exe");
};

TEST_F(UpdateCheckTest, AsksOnlyForAHigherVersionAndCancelDownloadsNothing) {
  struct Case {
    const char* ver;
    bool asked;
  } cases[] = {{"15.11.20", false}, {"15.12.01", true}, {"16.1.5", false}, {"beta", false}, {"  ", false}};
  answerFirstQuestion(Answer::Cancel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ver);
    const std::size_t before = boxTexts().size();
    checkUpdate(c.ver);
    EXPECT_EQ(boxTexts().size() - before, c.asked ? 1u : 0u);
  }
  EXPECT_TRUE(requestedUrls().empty());
  EXPECT_EQ(host_.hides, 0);
  EXPECT_TRUE(openedInShell().empty());
}

TEST_F(UpdateCheckTest, LeftoverBackupsAreRemovedByTheNextReportUnlessTheyHoldTheOnlyCopy) {
  const std::string folder = kProgramFolder;
  desk_->putFile(folder + "Fetchora.bak", "program of the last update");
  desk_->putFile(folder + "daZurazo.bak", "library of the last update");
  desk_->putFile(folder + "Gone.bak", "the only copy of Gone.dll");
  checkUpdate("15.11.20");
  EXPECT_FALSE(exists(folder + "Fetchora.bak"));
  EXPECT_FALSE(exists(folder + "daZurazo.bak"));
  EXPECT_TRUE(exists(folder + "Gone.bak"));
  EXPECT_TRUE(exists(kLibraryFile));
}

TEST_F(UpdateCheckTest, LibraryThenProgramFileSwapsBothAndRestarts) {
  serveManifest("; update of 15.12.01\r\n[Other]\r\nx=y\r\n[FILES]\r\ndaZurazo.dll=" + kLibraryUrl +
                "\r\nFetchora.exe = " + kProgramUrl + "\r\n");
  serve(kLibraryUrl, "signed:new library");
  serve(kProgramUrl, "signed:new program");

  checkUpdate("15.12.01");

  EXPECT_EQ(read(kLibraryFile), "signed:new library");
  EXPECT_EQ(read(kProgramFile), "signed:new program");
  // The running program's old file can only be renamed: it stays as the
  // backup until the next report.
  EXPECT_EQ(read("C:\\Program Files\\Fetchora\\Fetchora.bak"), "old program");
  EXPECT_THAT(requestedUrls(), ElementsAre(url(kManifestPath), kLibraryUrl, kProgramUrl));
  EXPECT_THAT(openedInShell(), ElementsAre(url("/welcome.html"), kProgramFile));
  EXPECT_EQ(host_.restarts, 1);
  EXPECT_EQ(host_.hides, 1);
  EXPECT_TRUE(tempFiles().empty());
  EXPECT_THAT(boxTexts(), ElementsAre(kAskUpdateText, kSecurityHintText, kUpdatingText));
}

TEST_F(UpdateCheckTest, AFailingEntryStopsTheUpdateAndLeavesLaterFilesAlone) {
  struct Case {
    const char* what;
    std::string libraryBody;
    int libraryStatus;
  } cases[] = {
      {"not downloadable", "signed:new library", 404},
      {"refused signature", "new library from someone", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serveManifest("[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl + "\r\n");
    serve(kLibraryUrl, c.libraryBody, c.libraryStatus);
    serve(kProgramUrl, "signed:new program");
    const std::size_t requestsBefore = requestedUrls().size();

    checkUpdate("15.12.01");

    EXPECT_EQ(read(kLibraryFile), "old library");
    EXPECT_EQ(read(kProgramFile), "old program");
    EXPECT_FALSE(Contains(requestedUrls(), kProgramUrl));
    EXPECT_EQ(requestedUrls().size() - requestsBefore, 2u);
    EXPECT_TRUE(Contains(boxTexts(), kFileFailedText));
    EXPECT_EQ(openedInShell().back(), kProductPage);
    EXPECT_EQ(host_.restarts, 0);
    EXPECT_TRUE(tempFiles().empty());
  }
}

TEST_F(UpdateCheckTest, TheOldFileIsNeverLostWhenTheNewOneCannotBeMovedIn) {
  const std::string backup = "C:\\Program Files\\Fetchora\\daZurazo.bak";
  const std::string temp = core::LowerAscii(kTempFolder);
  struct Case {
    const char* what;
    bool restoreFails;
  } cases[] = {{"the old file goes back", false}, {"the old file stays as the backup", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serveManifest("[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\n");
    serve(kLibraryUrl, "signed:new library");
    platform_->inUseFiles().inUse.clear();
    platform_->inUseFiles().refuseMove = [&](const std::string& from, const std::string&) {
      return from.starts_with(temp) || (c.restoreFails && from == core::LowerAscii(backup));
    };

    checkUpdate("15.12.01");

    EXPECT_TRUE(Contains(boxTexts(), kFileFailedText));
    EXPECT_EQ(read(c.restoreFails ? backup : kLibraryFile), "old library");
    EXPECT_EQ(exists(backup), c.restoreFails);
    EXPECT_TRUE(tempFiles().empty());
  }
}

TEST_F(UpdateCheckTest, AManifestThatCannotBeLoadedIsReportedAndThePageOpens) {
  checkUpdate("15.12.01");
  EXPECT_TRUE(Contains(boxTexts(), kManifestFailedText));
  EXPECT_THAT(openedInShell(), ElementsAre(kProductPage));
  EXPECT_EQ(host_.hides, 0);
}

TEST_F(UpdateCheckTest, AnEntryOutsideTheProgramFolderIsRefused) {
  serveManifest("[files]\r\n..\\Startup\\evil.exe=" + kLibraryUrl + "\r\n");
  serve(kLibraryUrl, "signed:anything");
  checkUpdate("15.12.01");
  EXPECT_TRUE(Contains(boxTexts(), kFileFailedText));
  EXPECT_FALSE(Contains(requestedUrls(), kLibraryUrl));
  EXPECT_FALSE(exists("C:\\Program Files\\Startup\\evil.exe"));
}

TEST_F(UpdateCheckTest, AnUpdateThatDoesNotRestartGivesTheWindowAndTrayIconBack) {
  struct Case {
    const char* what;
    std::string manifest;
    int libraryStatus;
    std::vector<std::string> events;
  } cases[] = {
      {"a file fails",
       "[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl,
       404,
       {"hide", kFileFailedText, "show"}},
      {"only the library replaced", "[files]\r\ndaZurazo.dll=" + kLibraryUrl, 200, {"hide", "show"}},
      {"no manifest: never hidden", "", 200, {kManifestFailedText}},
      {"the program replaced", "[files]\r\nFetchora.exe=" + kProgramUrl, 200, {"hide", "release", "restart"}},
  };
  serve(kProgramUrl, "signed:new program");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.events.clear();
    if (c.manifest.empty())
      serve(kManifestPath, "", 404);
    else
      serveManifest(c.manifest + "\r\n");
    serve(kLibraryUrl, "signed:new library", c.libraryStatus);

    checkUpdate("15.12.01");

    EXPECT_EQ(host_.events, c.events);
  }
}

TEST_F(UpdateCheckTest, WithoutATrustedPublisherNothingIsDownloadedAndTheUserIsToldOnce) {
  serveManifest("[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\n");
  serve(kLibraryUrl, "signed:new library");
  for (const char* publisher : {"", "Morvane; 12:34"}) {
    SCOPED_TRACE(publisher);
    settings_.TrustedPublisher = publisher;
    const std::size_t boxesBefore = boxTexts().size();
    onUiThread([&](core::Runtime& rt) {
      Updater updater(rt, host_, settings_, verifier_);
      for (const char* ver : {"15.12.01", "15.12.01", "16.01.01"}) {
        updater.CheckUpdate(ver);
        updater.join();
      }
    });
    const std::vector<std::string> boxes = boxTexts();
    EXPECT_THAT(std::vector<std::string>(boxes.begin() + boxesBefore, boxes.end()),
                ElementsAre(kNoPublisherText));
  }
  EXPECT_TRUE(requestedUrls().empty());
  EXPECT_EQ(read(kLibraryFile), "old library");
  EXPECT_EQ(host_.hides, 0);
  EXPECT_TRUE(openedInShell().empty());
}

}  // namespace
}  // namespace fetchora::online::testing
