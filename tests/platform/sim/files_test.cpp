/*
 * Exercises the simulated machine's drives, registry and library loader through the interfaces
 * that desk() hands out. Paths go in written the Windows way, and several results are checked
 * against the real files under root(). Failed reads and writes throw a FileError with a Win32
 * code, while forceDirectories, deleteFile and the registry calls answer through their return
 * value.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/sim_fixture.h"

namespace fetchora::sim {
namespace {

using fetchora::testing::SimFixture;
using platform::FileError;

class FilesTest : public SimFixture {};

TEST_F(FilesTest, MapsWindowsPathsOntoTheDriveFoldersMatchingExistingNamesWithoutCase) {
  auto& fs = desk().files();
  ASSERT_TRUE(fs.forceDirectories("D:\\Filexxx\\2015-11-20"));
  // Drive letter, slashes and case all differ from the folder made above, so the write must find
  // "Filexxx" on disk instead of missing it on a case-sensitive host.
  fs.writeFile("d:/FILEXXX/2015-11-20/a.txt", "hello");
  EXPECT_TRUE(std::filesystem::exists(root() / "D" / "Filexxx" / "2015-11-20" / "a.txt"));
  EXPECT_EQ(fs.readFile("D:\\filexxx\\2015-11-20\\A.TXT"), "hello");
  EXPECT_EQ(fs.fileSize("D:\\Filexxx\\2015-11-20\\a.txt"), 5u);
  EXPECT_TRUE(fs.directoryExists("D:\\Filexxx\\"));
  // Existing parts take their spelling from the disk; "new.db" does not exist yet and stays as
  // given.
  EXPECT_EQ(fs.nativePath("D:\\FILEXXX\\new.db"), (root() / "D" / "Filexxx" / "new.db").string());
  EXPECT_EQ(desk().simFiles().allFiles().front().path, "D:\\Filexxx\\2015-11-20\\a.txt");
}

// As on Windows: a name loses the dots and blanks at its end, and ".."
// climbs, so the path written and the file that exists can differ.
TEST_F(FilesTest, NamesLoseTrailingDotsAndBlanksAndDotDotClimbs) {
  auto& fs = desk().files();
  ASSERT_TRUE(fs.forceDirectories("D:\\in\\Bob. \\"));
  fs.writeFile("D:\\in\\Bob. \\report.txt. ", "x");
  fs.writeFile("D:\\in\\Bob\\..\\..\\up.txt", "y");
  EXPECT_TRUE(std::filesystem::exists(root() / "D" / "in" / "Bob" / "report.txt"));
  EXPECT_TRUE(fs.fileExists("D:\\in\\Bob\\report.txt"));
  EXPECT_TRUE(std::filesystem::exists(root() / "D" / "up.txt"));
}

TEST_F(FilesTest, FailuresCarryWin32Codes) {
  auto& fs = desk().files();
  struct Case {
    std::function<void()> op;
    std::uint32_t code;
  };
  // A missing folder and a missing drive both count as a path not found; only a missing file in an
  // existing folder is a file not found. A path without a drive is an invalid name.
  const std::vector<Case> cases = {
      {[&] { fs.writeFile("D:\\missing\\a.txt", "x"); }, winerr::kPathNotFound},
      {[&] { fs.readFile("D:\\none.txt"); }, winerr::kFileNotFound},
      {[&] { fs.readFile("E:\\none.txt"); }, winerr::kPathNotFound},  // no such drive
      {[&] { fs.writeFile("D:\\bad<name>.txt", "x"); }, winerr::kInvalidName},
      {[&] { fs.writeFile("relative\\a.txt", "x"); }, winerr::kInvalidName},
  };
  for (const Case& c : cases) {
    try {
      c.op();
      // Reached only when the operation did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error for code " << c.code;
    } catch (const FileError& e) {
      EXPECT_EQ(e.code, c.code) << e.what();
    }
  }
  ASSERT_TRUE(fs.forceDirectories("D:\\x"));
  EXPECT_FALSE(fs.exists("D:\\x\\none.txt"));
  EXPECT_FALSE(fs.deleteFile("D:\\x\\none.txt"));
}

TEST_F(FilesTest, FullDiskFaultRefusesWritesBelowItsFolderOnly) {
  auto& fs = desk().files();
  ASSERT_TRUE(fs.forceDirectories("D:\\Filexxx"));
  // Spelled in another case than the folder on disk, so the fault must match without case too.
  desk().simFiles().failWritesUnder("D:\\FileXXX");
  try {
    fs.writeFile("D:\\Filexxx\\a.txt", "x");
    ADD_FAILURE() << "write went through";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code, winerr::kDiskFull);
  }
  // Making a folder counts as a write below the faulty one, but it is refused by returning false.
  EXPECT_FALSE(fs.forceDirectories("D:\\Filexxx\\sub"));
  EXPECT_NO_THROW(fs.writeFile("D:\\other.txt", "x"));
}

TEST_F(FilesTest, RegistryKeysAndNamesIgnoreCaseAndWritesNeedAKey) {
  using platform::Hive;
  auto& reg = desk().registry();
  // The key does not exist yet, and only the extra true in the next call lets the write create it.
  EXPECT_FALSE(reg.writeDword(Hive::CurrentUser, "Software\\Morvane", "X", 1));
  EXPECT_TRUE(reg.writeDword(Hive::CurrentUser, "Software\\Morvane", "X", 1, true));
  EXPECT_EQ(reg.readDword(Hive::CurrentUser, "SOFTWARE\\morvane", "x"), 1u);
  // The value exists as a number, and reading it as a string gives nothing instead of converting
  // it.
  EXPECT_EQ(reg.readString(Hive::CurrentUser, "Software\\Morvane", "X"), std::nullopt);
  EXPECT_TRUE(reg.writeDword(Hive::CurrentUser,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                             "HideFileExt", 0));
  const auto dump = desk().simRegistry().dump();
  EXPECT_EQ(std::get<std::uint32_t>(dump.at(
                "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\HideFileExt")),
            0u);
  EXPECT_EQ(
      reg.readString(Hive::CurrentUser,
                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop"),
      "C:\\Users\\me\\Desktop");
}

TEST_F(FilesTest, LibrariesLoadOnlyWhenTheirFileIsThere) {
  int started = 0;
  // Registering only says what the library does once loaded. The first load still fails, because
  // no file is at that path until putFile.
  desk().registerModule("daZurazo.dll", [&] {
    return std::make_unique<SimModule>(
        std::map<std::string, SimModule::Entry>{{"StartHook", [&](std::optional<std::uint32_t> pid) {
                                                   started = static_cast<int>(pid.value_or(0));
                                                 }}});
  });
  auto& sys = desk().system();
  EXPECT_EQ(sys.loadLibrary("C:\\Program Files\\Fetchora\\daZurazo.dll"), nullptr);
  desk().putFile("C:\\Program Files\\Fetchora\\daZurazo.dll", "MZ");
  auto lib = sys.loadLibrary("C:\\Program Files\\Fetchora\\daZurazo.dll");
  ASSERT_NE(lib, nullptr);
  EXPECT_TRUE(lib->callWithU32("StartHook", 1234));
  EXPECT_EQ(started, 1234);
  EXPECT_FALSE(lib->call("EndHook"));
  // Loads by its bare name, though this test neither registered it nor put a file for it.
  auto oleacc = sys.loadLibrary("oleacc.dll");
  ASSERT_NE(oleacc, nullptr);
  EXPECT_TRUE(oleacc->hasEntry("DllRegisterServer"));
}

}  // namespace
}  // namespace fetchora::sim
