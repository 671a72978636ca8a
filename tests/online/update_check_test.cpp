/*
 * Runs whole updates on a simulated desktop and checks what they leave behind: the installed files
 * and their backups, the message boxes, the requested URLs, and how often the host hid or
 * restarted. A test first serves a manifest and files, may mark files as in use or refuse certain
 * moves, and then reports a version. Boxes, files and counters carry over from one report to the
 * next, so loops compare with a count taken before or restore the state first. Where several
 * reports must reach the same Updater, the test creates it on the UI thread and joins it after
 * each report.
 */
#include "online/update_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/text.h"
#include "online/update_record.h"
#include "update_world.h"

namespace fetchora::online::testing {
namespace {

using ::testing::ElementsAre;
using Answer = sim::DialogAnswer::Kind;

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// std::count returns a signed number; the cast lets it be compared with unsigned counts.
std::size_t Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<std::size_t>(std::count(v.begin(), v.end(), s));
}

constexpr const char* kNew = "15.12.01";
const std::string kFolder = kProgramFolder;

// The new library and program are built once per test, so the bytes found on disk can be compared
// with exactly the bytes that were served.
class UpdateCheckTest : public UpdateWorld {
 protected:
  const std::string kProductPage = url(kProductPagePath);
  const std::string kLibraryUrl = url("/get?a=b&name=daZurazo.dll");
  const std::string kProgramUrl = url("/get?a=b&name=Fetchora.exe");
  const std::string kNewLibrary = Signed("daZurazo.dll", kNew);
  const std::string kNewProgram = Signed("Fetchora.exe", kNew);

  // The manifest of a release: the library, then the program file.
  void serveRelease(const std::string& library, const std::string& program) {
    serveManifest("[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl + "\r\n");
    serve(kLibraryUrl, library);
    serve(kProgramUrl, program);
  }
  // Looks for backups too: an update that swapped a file and put it back must not leave one
  // behind.
  void expectInstalledUnchanged() {
    EXPECT_EQ(read(kLibraryFile), oldLibrary_);
    EXPECT_EQ(read(kProgramFile), oldProgram_);
    EXPECT_FALSE(exists(kFolder + "daZurazo.bak"));
    EXPECT_FALSE(exists(kFolder + "Fetchora.bak"));
  }
};

TEST_F(UpdateCheckTest, AsksOnlyForAHigherVersionAndCancelDownloadsNothing) {
  struct Case {
    const char* ver;
    // A number that looks higher is not enough: "16.1.5" must bring no question, like the text
    // that is no version and the blank one.
    bool asked;
  } cases[] = {{"15.11.20", false}, {"15.12.01", true}, {"16.1.5", false}, {"beta", false}, {"  ", false}};
  answerFirstQuestion(Answer::Cancel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ver);
    // Boxes add up over the whole test, so each case looks only at the difference.
    const std::size_t before = boxTexts().size();
    checkUpdate(c.ver);
    EXPECT_EQ(boxTexts().size() - before, c.asked ? 1u : 0u);
  }
  // Not even the manifest is fetched before the user has agreed.
  EXPECT_TRUE(requestedUrls().empty());
  EXPECT_EQ(host_.hides, 0);
  EXPECT_TRUE(openedInShell().empty());
}

TEST_F(UpdateCheckTest, OnlyTheBackupsAnUpdateMadeAreDeletedByALaterReport) {
  // The user's own files beside the program: never touched.
  desk_->putFile(kFolder + "Notes.txt", "notes");
  desk_->putFile(kFolder + "Notes.bak", "the user's backup of the notes");
  // This has the very name an update gives its own backup, so the name alone must not decide what
  // is deleted.
  desk_->putFile(kFolder + "Fetchora.bak", "the user's copy of an older program");
  // A report that offers nothing still runs the cleanup, which must leave both .bak files alone as
  // no update has made them.
  checkUpdate("15.11.20");
  EXPECT_TRUE(exists(kFolder + "Notes.bak"));
  EXPECT_EQ(read(kFolder + "Fetchora.bak"), "the user's copy of an older program");

  // An update replaces both files; the running program holds its file and
  // its loaded library, so their backups stay until a later report.
  serveRelease(kNewLibrary, kNewProgram);
  checkUpdate(kNew);
  // The name now belongs to the update: the file holds the replaced program instead of the user's
  // text.
  EXPECT_EQ(read(kFolder + "Fetchora.bak"), oldProgram_);
  EXPECT_EQ(read(kFolder + "daZurazo.bak"), oldLibrary_);
  platform_->inUseFiles().inUse.clear();  // the new program runs
  // The files can be deleted now that nothing holds them.
  checkUpdate(kNew);
  EXPECT_FALSE(exists(kFolder + "Fetchora.bak"));
  EXPECT_FALSE(exists(kFolder + "daZurazo.bak"));
  EXPECT_TRUE(exists(kFolder + "Notes.bak"));
  // The record must be emptied along with the files. A name left in it would expose a later file
  // of the user with that name to the next cleanup.
  EXPECT_TRUE(UpdateRecord(platform_->files(), "C:\\Users\\me\\AppData\\Roaming\\Morvane\\Update.ini")
                  .backups()
                  .empty());
}

TEST_F(UpdateCheckTest, ARecordedBackupWhoseFileIsMissingHoldsTheOnlyCopyAndStays) {
  serveRelease(kNewLibrary, kNewProgram);
  checkUpdate(kNew);
  platform_->inUseFiles().inUse.clear();
  // With the installed library gone, its backup is the last copy. The program file is still there,
  // so its backup serves as the counterexample and is deleted.
  desk_->files().deleteFile(kLibraryFile);
  checkUpdate(kNew);
  EXPECT_EQ(read(kFolder + "daZurazo.bak"), oldLibrary_);
  EXPECT_FALSE(exists(kFolder + "Fetchora.bak"));
}

TEST_F(UpdateCheckTest, LibraryThenProgramFileSwapsBothAndRestarts) {
  // Checks the manifest syntax as well: a comment line, a section to be skipped, a section name in
  // capitals and blanks around '='.
  serveManifest("; update of 15.12.01\r\n[Other]\r\nx=y\r\n[FILES]\r\ndaZurazo.dll=" + kLibraryUrl +
                "\r\nFetchora.exe = " + kProgramUrl + "\r\n");
  serve(kLibraryUrl, kNewLibrary);
  serve(kProgramUrl, kNewProgram);

  checkUpdate(kNew);

  EXPECT_EQ(read(kLibraryFile), kNewLibrary);
  EXPECT_EQ(read(kProgramFile), kNewProgram);
  // The running program's old file can only be renamed: it stays as the
  // backup until the next report.
  EXPECT_EQ(read(kFolder + "Fetchora.bak"), oldProgram_);
  // The files are fetched in the order in which the manifest lists them.
  EXPECT_THAT(requestedUrls(), ElementsAre(url(kManifestPath), kLibraryUrl, kProgramUrl));
  // The welcome page opens before the new program is started.
  EXPECT_THAT(openedInShell(), ElementsAre(url("/welcome.html"), kProgramFile));
  EXPECT_EQ(host_.restarts, 1);
  EXPECT_EQ(host_.hides, 1);
  EXPECT_TRUE(tempFiles().empty());
  // The complete list of boxes in order, so a failure message would show up here too.
  EXPECT_THAT(boxTexts(), ElementsAre(kAskUpdateText, kSecurityHintText, kUpdatingText));
}

// Every file is downloaded and checked before any is swapped in: one that
// fails leaves every installed file as it was.
TEST_F(UpdateCheckTest, AnUpdateWithOneBadFileChangesNothing) {
  // `libraryStatus` is the HTTP status the library is served with; the program file is always
  // served normally.
  struct Case {
    const char* what;
    std::string manifest;
    std::string library;
    int libraryStatus;
    std::string program;
  };
  const std::string bothListed = "daZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl;
  // The cases cover the download, the signature, the machine, the version and the manifest itself.
  // Some files are good alone and refused only as a set: 15.12.02 beside 15.12.01, or one file
  // without the other. "DAZURAZO.DLL" counts as a second entry for the library because file names
  // do not depend on case. The file without version comes from MinimalPe() called with no
  // resource.
  const Case cases[] = {
      {"the library cannot be downloaded", bothListed, kNewLibrary, 404, kNewProgram},
      {"the library is not signed", bothListed, Unsigned("daZurazo.dll", kNew), 200, kNewProgram},
      {"a good library, then a tampered program file", bothListed, kNewLibrary, 200,
       Unsigned("Fetchora.exe", kNew)},
      {"a good library, then a cut-off program file", bothListed, kNewLibrary, 200,
       kNewProgram.substr(0, kNewProgram.size() - 700)},
      {"a good library, then a program file built for x86", bothListed, kNewLibrary, 200,
       BuiltFor(kNewProgram, 0x14c)},
      {"a good library, then a program file without version", bothListed, kNewLibrary, 200,
       MinimalPe("signed:program")},
      {"an older signed release", bothListed, Signed("daZurazo.dll", "15.11.10"), 200,
       Signed("Fetchora.exe", "15.11.10")},
      {"the program file listed as the library",
       "daZurazo.dll=" + kProgramUrl + "\r\nFetchora.exe=" + kProgramUrl, kNewLibrary, 200, kNewProgram},
      {"the library listed twice", bothListed + "\r\nDAZURAZO.DLL=" + kLibraryUrl, kNewLibrary, 200,
       kNewProgram},
      {"files of two versions", bothListed, Signed("daZurazo.dll", "15.12.02"), 200, kNewProgram},
      {"the library alone", "daZurazo.dll=" + kLibraryUrl, kNewLibrary, 200, kNewProgram},
      {"the program file alone beside the old library", "Fetchora.exe=" + kProgramUrl, kNewLibrary, 200,
       kNewProgram},
      {"files no newer than the running program", bothListed, Signed("daZurazo.dll", "15.11.20", "again"),
       200, Signed("Fetchora.exe", "15.11.20", "again")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serveManifest("[files]\r\n" + c.manifest + "\r\n");
    serve(kLibraryUrl, c.library, c.libraryStatus);
    serve(kProgramUrl, c.program);
    const std::size_t boxesBefore = boxTexts().size();

    checkUpdate(kNew);

    expectInstalledUnchanged();
    const std::vector<std::string> boxes = boxTexts();
    // Counts only the boxes of this round. Exactly one also proves that the round really ran: had
    // the version not been offered again after the failure before, there would be none.
    EXPECT_EQ(Count({boxes.begin() + boxesBefore, boxes.end()}, kFileFailedText), 1u);
    // After a failure the user is sent to the product page to get the program there.
    EXPECT_EQ(openedInShell().back(), kProductPage);
    EXPECT_EQ(host_.restarts, 0);
    EXPECT_TRUE(tempFiles().empty());
  }
}

// A 32-bit copy reads the manifest of its own architecture and takes only
// files built for it; the x64 manifest, which copies of earlier releases
// read, is not asked for.
TEST_F(UpdateCheckTest, AnX86CopyReadsItsOwnManifestAndTakesOnlyX86Files) {
  settings_.Architecture = kArchitectureX86;
  const std::string manifest =
      "[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl + "\r\n";
  // The x64 manifest is served without entries, so a copy that read it would find no files.
  serveManifest("[files]\r\n");
  serve(kX86ManifestPath, manifest);
  serve(kLibraryUrl, kNewLibrary);
  serve(kProgramUrl, kNewProgram);
  checkUpdate(kNew);
  expectInstalledUnchanged();
  // The library built for x64 is refused as soon as it arrives, so the program file is not
  // requested.
  EXPECT_THAT(requestedUrls(), ElementsAre(url(kX86ManifestPath), kLibraryUrl));
  EXPECT_EQ(Count(boxTexts(), kFileFailedText), 1u);

  // The same release for machine 0x14c is accepted, which shows that the machine was the reason
  // for the refusal.
  const std::string x86Library = BuiltFor(kNewLibrary, 0x14c);
  const std::string x86Program = BuiltFor(kNewProgram, 0x14c);
  serve(kLibraryUrl, x86Library);
  serve(kProgramUrl, x86Program);
  checkUpdate(kNew);
  EXPECT_EQ(read(kLibraryFile), x86Library);
  EXPECT_EQ(read(kProgramFile), x86Program);
  EXPECT_EQ(host_.restarts, 1);
}

TEST(UpdateArchitectureTest, ManifestAndMachinePerArchitecture) {
  EXPECT_EQ(ManifestPathFor("x64"), "/static/Fetchora/update/update.ini");
  EXPECT_EQ(ManifestPathFor("x86"), "/static/Fetchora/update/x86/update.ini");
  EXPECT_EQ(PeMachineFor("x64"), 0x8664);
  EXPECT_EQ(PeMachineFor("x86"), 0x14c);
  // An unknown architecture is an error; it does not fall back to the x64 manifest.
  EXPECT_THROW(ManifestPathFor("arm64"), std::invalid_argument);
  EXPECT_EQ(ReadPeMachine(MinimalPe("x")), 0x8664);
  EXPECT_EQ(MachineName(ReadPeMachine(BuiltFor(MinimalPe("x"), 0x14c))), "x86");
  // A machine without a name of its own is shown as its number, so a message can still tell what
  // the file was built for.
  EXPECT_EQ(MachineName(0x1c4), "machine 0x1c4");
  // Long enough to read the header offset at 0x3C, but that is 0 and leads back to "MZ" where "PE"
  // should be.
  EXPECT_THROW(ReadPeMachine("MZ" + std::string(100, '\0')), SignatureError);
}

TEST_F(UpdateCheckTest, AFileThatFailsStopsTheDownloadsThatFollowIt) {
  serveRelease(kNewLibrary, kNewProgram);
  // Replaces the library that serveRelease() has just served. The program file stays available, so
  // its missing request comes from the stop and not from a lack of the file.
  serve(kLibraryUrl, "gone", 404);
  checkUpdate(kNew);
  EXPECT_THAT(requestedUrls(), ElementsAre(url(kManifestPath), kLibraryUrl));
}

TEST_F(UpdateCheckTest, WhenAFileCannotBeSwappedInEverySwappedFileIsPutBack) {
  // The conditions below compare whole paths as plain text, so the names are brought to lower case
  // first.
  const std::string temp = core::LowerAscii(kTempFolder);
  const std::string library = core::LowerAscii(kLibraryFile), program = core::LowerAscii(kProgramFile);
  const std::string libraryBackup = core::LowerAscii(kFolder + "daZurazo.bak");
  struct Case {
    const char* what;
    // Gets the source and the target of a move and returns true to make it fail. Checking the
    // source for the temporary folder refuses only the new file, so the old one can still be moved
    // back to the same target.
    std::function<bool(const std::string&, const std::string&)> refuse;
    std::string libraryAfter, libraryBackupAfter;
  } cases[] = {
      {"the library cannot be moved in",
       [&](const std::string& from, const std::string& to) {
         return from.starts_with(temp) && to == library;
       },
       oldLibrary_, ""},
      // The loaded library was renamed to its backup; it goes back too.
      {"the program file cannot be moved in after the library",
       [&](const std::string& from, const std::string& to) {
         return from.starts_with(temp) && to == program;
       },
       oldLibrary_, ""},
      {"the old library cannot go back: it stays as the backup",
       [&](const std::string& from, const std::string& to) {
         // Refuses both the way in and the way back: the old library has become the backup, the
         // new one cannot take its place, and the backup cannot return. Its bytes must then
         // survive under the backup name.
         return (from.starts_with(temp) && to == library) || from == libraryBackup;
       },
       "", oldLibrary_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each round the same start: the old library in place, no backup of it, and both files
    // in use.
    desk_->putFile(kLibraryFile, oldLibrary_);
    desk_->files().deleteFile(kFolder + "daZurazo.bak");
    platform_->inUseFiles().inUse = {library, program};
    serveRelease(kNewLibrary, kNewProgram);
    platform_->inUseFiles().refuseMove = c.refuse;

    checkUpdate(kNew);

    EXPECT_TRUE(Contains(boxTexts(), kFileFailedText));
    // An empty text means two things here: for the library that its content is not checked, for
    // the backup that it must not exist.
    if (!c.libraryAfter.empty()) {
      EXPECT_EQ(read(kLibraryFile), c.libraryAfter);
    }
    if (c.libraryBackupAfter.empty()) {
      EXPECT_FALSE(exists(kFolder + "daZurazo.bak"));
    } else {
      EXPECT_EQ(read(kFolder + "daZurazo.bak"), c.libraryBackupAfter);
    }
    // Holds for each case, also where the refused move was that of the program file itself.
    EXPECT_EQ(read(kProgramFile), oldProgram_);
    EXPECT_FALSE(exists(kFolder + "Fetchora.bak"));
    EXPECT_EQ(host_.restarts, 0);
    EXPECT_TRUE(tempFiles().empty());
  }
}

TEST_F(UpdateCheckTest, AManifestThatCannotBeLoadedIsReportedAndThePageOpens) {
  // Nothing is served in this test, so the request for the manifest fails.
  checkUpdate(kNew);
  EXPECT_TRUE(Contains(boxTexts(), kManifestFailedText));
  EXPECT_THAT(openedInShell(), ElementsAre(kProductPage));
  // The window is hidden only after the manifest has been loaded.
  EXPECT_EQ(host_.hides, 0);
}

TEST_F(UpdateCheckTest, AnEntryOutsideTheProgramFolderIsRefused) {
  // Seen from the program folder, ".." leads to the path checked at the end. The file served is
  // signed and has the right name, so only its place can be the reason to refuse it.
  serveManifest("[files]\r\n..\\Startup\\evil.exe=" + kLibraryUrl + "\r\n");
  serve(kLibraryUrl, Signed("evil.exe", kNew));
  checkUpdate(kNew);
  EXPECT_TRUE(Contains(boxTexts(), kFileFailedText));
  // The entry is refused by its name, before anything is downloaded.
  EXPECT_FALSE(Contains(requestedUrls(), kLibraryUrl));
  EXPECT_FALSE(exists("C:\\Program Files\\Startup\\evil.exe"));
}

TEST_F(UpdateCheckTest, DownloadsLargerThanTheirLimitAreRefused) {
  // Files and pages have separate limits. The program file below, filled with 100 KiB, exceeds the
  // first; the manifest with a comment of 8 KiB exceeds the second.
  settings_.MaxFileBytes = 64 * 1024;
  settings_.MaxPageBytes = 4 * 1024;
  serveRelease(kNewLibrary, Signed("Fetchora.exe", kNew, std::string(100 * 1024, 'x')));
  checkUpdate(kNew);
  expectInstalledUnchanged();
  EXPECT_TRUE(Contains(boxTexts(), kFileFailedText));
  EXPECT_TRUE(tempFiles().empty());

  // The long line is a comment, so apart from its size the manifest is valid.
  serveManifest("[files]\r\n; " + std::string(8 * 1024, 'x') + "\r\ndaZurazo.dll=" + kLibraryUrl + "\r\n");
  onUiThread([&](core::Runtime& rt) {
    Updater updater(rt, host_, settings_, verifier_);
    updater.CheckUpdate(kNew);
    updater.join();
  });
  EXPECT_TRUE(Contains(boxTexts(), kManifestFailedText));
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(UpdateCheckTest, AnUpdateThatDoesNotRestartGivesTheWindowAndTrayIconBack) {
  struct Case {
    const char* what;
    std::string manifest;
    int libraryStatus;
    // The exact order of what the host saw. The failure message comes before "show", so the window
    // returns only after the user has been told; a restart needs no "show" at all.
    std::vector<std::string> events;
  } cases[] = {
      {"a file fails",
       "[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl,
       404,
       {"hide", kFileFailedText, "show"}},
      {"the library alone is refused",
       "[files]\r\ndaZurazo.dll=" + kLibraryUrl,
       200,
       {"hide", kFileFailedText, "show"}},
      {"no manifest: never hidden", "", 200, {kManifestFailedText}},
      {"the program replaced",
       "[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\nFetchora.exe=" + kProgramUrl,
       200,
       {"hide", "release", "restart"}},
  };
  serve(kProgramUrl, kNewProgram);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with an empty list. The case that replaces the program is the last one, as
    // it changes the installed files for whatever would follow.
    host_.events.clear();
    if (c.manifest.empty())
      serve(kManifestPath, "", 404);
    else
      serveManifest(c.manifest + "\r\n");
    serve(kLibraryUrl, kNewLibrary, c.libraryStatus);

    checkUpdate(kNew);

    EXPECT_EQ(host_.events, c.events);
  }
}

// A banner ahead of the files it serves (an ordinary publishing slip) is
// offered once; so is every update that failed or was refused.
TEST_F(UpdateCheckTest, NoVersionIsOfferedAgainAfterAnUpdateToItOrAfterAFailure) {
  serveRelease(kNewLibrary, kNewProgram);
  // The banner says 15.12.02 while the files served are 15.12.01, so the installed version stays
  // below the banner even after a successful update.
  checkUpdate("15.12.02");
  ASSERT_EQ(host_.restarts, 1);
  platform_->inUseFiles().inUse.clear();
  // The restarted program (its files say 15.12.01) reads the same banner.
  const std::size_t asked = Count(boxTexts(), kAskUpdateText);
  // Comparing versions alone would ask again here and lead to an endless round of updates and
  // restarts.
  checkUpdate("15.12.02");
  EXPECT_EQ(Count(boxTexts(), kAskUpdateText), asked);
  answerFirstQuestion(Answer::Cancel);
  // A version above the one already offered is still asked about; Cancel keeps it from changing
  // anything.
  checkUpdate("15.12.03");
  EXPECT_EQ(Count(boxTexts(), kAskUpdateText), asked + 1);

  // In one run: a refused update is not offered again, whatever the banner says.
  answerFirstQuestion(Answer::Ok);
  serve(kProgramUrl, Unsigned("Fetchora.exe", "15.12.04"));
  // One Updater gets all three reports, because this part is about what is remembered within a
  // run.
  onUiThread([&](core::Runtime& rt) {
    Updater updater(rt, host_, settings_, verifier_);
    for (const char* ver : {"15.12.04", "15.12.04", "15.12.05"}) {
      updater.CheckUpdate(ver);
      updater.join();
    }
  });
  // One question for the canceled 15.12.03 and one for the first 15.12.04. After that is refused,
  // neither its repetition nor the higher 15.12.05 asks again.
  EXPECT_EQ(Count(boxTexts(), kAskUpdateText), asked + 2);
  EXPECT_EQ(host_.restarts, 1);
}

TEST_F(UpdateCheckTest, WithoutATrustedPublisherNothingIsDownloadedAndTheUserIsToldOnce) {
  serveManifest("[files]\r\ndaZurazo.dll=" + kLibraryUrl + "\r\n");
  serve(kLibraryUrl, kNewLibrary);
  for (const char* publisher : {"", "Morvane; 12:34"}) {
    SCOPED_TRACE(publisher);
    settings_.TrustedPublisher = publisher;
    const std::size_t boxesBefore = boxTexts().size();
    // All three reports go to one Updater, since the user is to be told once per run, even when a
    // higher version follows.
    onUiThread([&](core::Runtime& rt) {
      Updater updater(rt, host_, settings_, verifier_);
      for (const char* ver : {"15.12.01", "15.12.01", "16.01.01"}) {
        updater.CheckUpdate(ver);
        updater.join();
      }
    });
    // Takes only the boxes of this round, which must be the single message and no question.
    const std::vector<std::string> boxes = boxTexts();
    EXPECT_THAT(std::vector<std::string>(boxes.begin() + boxesBefore, boxes.end()),
                ElementsAre(kNoPublisherText));
  }
  // The check of the publisher comes before any request, so even the manifest is not fetched.
  EXPECT_TRUE(requestedUrls().empty());
  EXPECT_EQ(read(kLibraryFile), oldLibrary_);
  EXPECT_EQ(host_.hides, 0);
  EXPECT_TRUE(openedInShell().empty());
}

}  // namespace
}  // namespace fetchora::online::testing
