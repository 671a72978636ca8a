/*
 * Checks UniqueTarget, which picks a path that nothing else occupies for an incoming file or
 * folder and creates the destination folder on the way. MemoryFiles takes the place of the disk
 * and FixedClock that of the date, so a case sets up the occupied names and compares the returned
 * path. With the last flag true the result is the path of a file; with false it is a folder ending
 * in a backslash, into which the offered folder goes. Some tests first run ComposeSavePath and
 * ExpandTemplate, the steps that supply folder and name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/naming_expand.h"
#include "core/naming_rules.h"
#include "core/naming_target.h"
#include "core/naming_tokens.h"
#include "fixed_clock.h"
#include "memory_files.h"

namespace fetchora::core {
namespace {

// Ends in a backslash, so the tests can append a name to it directly.
constexpr const char* kFolder = "D:\\Filexxx\\in\\";

TEST(UniqueTarget, DefaultTemplatesPutAliceFileInTodaysFolder) {
  testing::MemoryFiles files;
  testing::FixedClock clock(testing::Date(2015, 11, 20));
  TSaveFile item;
  item.Nick = "Alice";
  item.QQ = "10001";
  item.RevFile = "a.txt";
  // The path keeps its tokens at this point; they are filled in by ExpandTemplate below, from the
  // clock's date and this item's nickname.
  item.SavePath = ComposeSavePath("D:\\Filexxx\\", kDefaultFolderStyle);
  const std::string rule = GlobalFileChange(kDefaultFileNameRule);

  const std::string folder = ExpandTemplate(clock, item.SavePath, item);
  const std::string target = UniqueTarget(files, folder, ExpandTemplate(clock, rule, item), true);

  EXPECT_EQ(target, "D:\\Filexxx\\2015-11-20\\Alice\\a.txt");
  EXPECT_TRUE(files.directoryExists("D:\\Filexxx\\2015-11-20\\Alice"));
}

// The target is the path of the file that comes to exist: what Windows
// drops or resolves in the folder or the names is not in it.
TEST(UniqueTarget, NamesTheFileWhereWindowsPutsIt) {
  struct Case {
    const char* nick;
    const char* name;
    const char* expected;
  };
  // The empty nickname leaves a doubled backslash in the folder, which must collapse. In the last
  // row ExpandTemplate has already turned the separators of the name into underscores, so
  // UniqueTarget sees one element and keeps all of it.
  const Case cases[] = {
      {"Alice.", "report.txt.", "D:\\Filexxx\\2015-11-20\\Alice\\report.txt"},
      {"", "a.txt", "D:\\Filexxx\\2015-11-20\\a.txt"},
      {"..", "..\\..\\x.txt", "D:\\Filexxx\\2015-11-20\\__\\.._.._x.txt"},
  };
  for (const Case& c : cases) {
    testing::MemoryFiles files;
    testing::FixedClock clock(testing::Date(2015, 11, 20));
    TSaveFile item;
    item.Nick = c.nick;
    item.RevFile = c.name;
    item.SavePath = ComposeSavePath("D:\\Filexxx\\", kDefaultFolderStyle);
    const std::string folder = ExpandTemplate(clock, item.SavePath, item);
    EXPECT_EQ(UniqueTarget(files, folder, ExpandTemplate(clock, kDefaultFileNameRule, item), true),
              c.expected)
        << c.nick << " " << c.name;
  }
  testing::MemoryFiles files;
  // The folder is resolved before it is created, so x, which the path merely passes through, must
  // not appear on the disk.
  EXPECT_EQ(UniqueTarget(files, "D:\\F\\x\\..\\y\\", "a.txt", true), "D:\\F\\y\\a.txt");
  EXPECT_TRUE(files.directoryExists("D:\\F\\y"));
  EXPECT_FALSE(files.directoryExists("D:\\F\\x"));
}

struct FileCase {
  std::vector<const char*> existing;  // files already in the folder
  const char* name;
  const char* expected;  // below the folder
};

class UniqueFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(UniqueFileTest, GivesAFreeNameInTheFolder) {
  testing::MemoryFiles files;
  for (const char* f : GetParam().existing) files.addFile(std::string(kFolder) + f);
  EXPECT_EQ(UniqueTarget(files, kFolder, GetParam().name, true), std::string(kFolder) + GetParam().expected);
}

// The number is the lowest free one from 1 up, so a gap is filled: with a.txt and a(2).txt present
// the answer is a(1).txt. It goes before the last dot, hence archive.tar(1).gz, or at the end when
// there is no dot. The name is cleaned before it is numbered: CON becomes _CON, and _CON(1) if
// that exists. A raw name with separators is cut down to its last element here.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueFileTest,
    ::testing::Values(FileCase{{}, "a.txt", "a.txt"}, FileCase{{"a.txt"}, "a.txt", "a(1).txt"},
                      FileCase{{"a.txt", "a(1).txt"}, "a.txt", "a(2).txt"},
                      FileCase{{"a.txt", "a(2).txt"}, "a.txt", "a(1).txt"},
                      FileCase{{"archive.tar.gz"}, "archive.tar.gz", "archive.tar(1).gz"},
                      FileCase{{"readme"}, "readme", "readme(1)"},
                      // Only a file counts as taken, and only the last element names it.
                      FileCase{{}, "sub\\a.txt", "a.txt"},
                      // Hostile names stay in the folder and name no device.
                      FileCase{{}, "..", "__"}, FileCase{{}, "..\\..\\evil.txt", "evil.txt"},
                      FileCase{{}, "../../evil.txt", "evil.txt"}, FileCase{{}, "C:x", "C_x"},
                      FileCase{{}, "nul.txt", "_nul.txt"}, FileCase{{"_CON"}, "CON", "_CON(1)"}));

TEST(UniqueTarget, ATargetOfARunningTransferCountsAsTaken) {
  testing::MemoryFiles files;
  const std::string folder = "D:\\Filexxx\\";
  // The callback is given the full path of a candidate and can block it although no such file is
  // on the disk.
  auto reserved = [](const std::string& f) { return f == "D:\\Filexxx\\a.txt"; };
  EXPECT_EQ(UniqueTarget(files, folder, "a.txt", true, reserved), "D:\\Filexxx\\a(1).txt");
  EXPECT_EQ(UniqueTarget(files, folder, "b.txt", true, reserved), "D:\\Filexxx\\b.txt");
  // A folder offer whose folder a running transfer is writing gets a
  // numbered folder to land in.
  auto reservedFolder = [](const std::string& f) { return f == "D:\\Filexxx\\notes"; };
  // The callback compares the folder's path without a trailing backslash, while the returned
  // folder has one.
  EXPECT_EQ(UniqueTarget(files, folder, "notes", false, reservedFolder), "D:\\Filexxx\\notes(1)\\");
  EXPECT_EQ(UniqueTarget(files, folder, "other", false, reservedFolder), folder);
}

// Given the path of a folder, the Save-as dialog opens it instead of saving.
TEST(UniqueTarget, AFolderOfTheSameNameTakesAFileName) {
  testing::MemoryFiles files;
  files.addFolder(std::string(kFolder) + "a.txt");
  EXPECT_EQ(UniqueTarget(files, kFolder, "a.txt", true), std::string(kFolder) + "a(1).txt");
}

struct FolderCase {
  std::vector<const char*> folders;  // folders already in the target folder
  const char* name;
  const char* expected;  // below the target folder; "" for the folder itself
};

class UniqueFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UniqueFolderTest, GivesTheFolderForQQToFill) {
  testing::MemoryFiles files;
  for (const char* f : GetParam().folders) files.addFolder(std::string(kFolder) + f);
  const std::string target = UniqueTarget(files, kFolder, GetParam().name, false);
  EXPECT_EQ(target, std::string(kFolder) + GetParam().expected);
  EXPECT_TRUE(files.directoryExists(target));
}

// The folder reached by ..\x lies beside the target folder, so it is no collision for an offer of
// that name. CON is compared in its cleaned form, which is why an existing _CON leads to _CON(1).
INSTANTIATE_TEST_SUITE_P(Cases, UniqueFolderTest,
                         ::testing::Values(FolderCase{{}, "photos", ""},
                                           FolderCase{{"photos"}, "photos", "photos(1)\\"},
                                           FolderCase{{"photos", "photos(1)"}, "photos", "photos(2)\\"},
                                           FolderCase{{}, "..", ""}, FolderCase{{"..\\x"}, "..\\x", ""},
                                           FolderCase{{"_CON"}, "CON", "_CON(1)\\"}));

// QQ cannot make a folder where a file of that name lies.
TEST(UniqueTarget, AFileOfTheFoldersNameTakesTheFolderName) {
  testing::MemoryFiles files;
  files.addFolder(kFolder);
  files.addFile(std::string(kFolder) + "report.docx");
  files.addFile(std::string(kFolder) + "report.docx(1)");
  // A folder's number goes at the very end, with no regard to a dot. Files block numbered names
  // too: report.docx(1) is taken, so 2 is the first free number.
  EXPECT_EQ(UniqueTarget(files, kFolder, "report.docx", false), std::string(kFolder) + "report.docx(2)\\");
}

TEST(UniqueTarget, CollidingFolderOfferIsRecordedInsideTheNumberedFolder) {
  testing::MemoryFiles files;
  files.addFolder(std::string(kFolder) + "photos");
  // UniqueTarget gives only the folder to fill, so the offered name is added here and photos
  // appears twice in the recorded path.
  const std::string recorded = UniqueTarget(files, kFolder, "photos", false) + "photos";
  EXPECT_EQ(recorded, std::string(kFolder) + "photos(1)\\photos");
}

TEST(UniqueTarget, CreatesTheFolderWithItsParents) {
  testing::MemoryFiles files;
  files.addFolder("D:\\");
  // Empties the record after the setup, so that it lists just the folders made by the call under
  // test.
  files.created.clear();
  UniqueTarget(files, "D:\\a\\b\\", "x.txt", true);
  // The order matters: D:\a has to exist before D:\a\b can be made in it.
  EXPECT_EQ(files.created, (std::vector<std::string>{"D:\\a", "D:\\a\\b"}));
}

}  // namespace
}  // namespace fetchora::core
