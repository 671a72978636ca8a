/*
 * Pins down how a version text becomes a number, how the update's stamp, copy, temp and backup
 * names are put together, which relative paths are accepted, and how a manifest is parsed. The
 * naming and path tests call free functions on fixed input and share no state. The manifest test
 * also needs an ISystem for its text conversions, so a stub supplies them from the simulated codec
 * and gives inert answers for the rest.
 */
#include "online/update_names.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "online/update_manifest.h"
#include "online/version.h"
#include "platform/sim/ansi_codec.h"
#include "platform/system.h"

namespace fetchora::online {
namespace {

TEST(VersionNumberTest, DotsAreDroppedAndAnythingElseIsZero) {
  struct Case {
    const char* text;
    std::int64_t number;
  } cases[] = {{"15.11.20", 151120}, {"15.12.01", 151201},  {"16.1.5", 1615},
               {"beta", 0},          {"1.2b", 0},           {"", 0},
               {"99999999999", 0},   {" 15.12.01 ", 151201}};
  for (const Case& c : cases) EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
}

TEST(UpdateNamesTest, StampAndNames) {
  // The stamp is 15, 12, 1, 9, 05, 05: a two-digit year, then month, day and hour, with the day
  // and hour here not zero-padded, while minutes and seconds are.
  const platform::LocalTime t{2015, 12, 1, 9, 5, 5, 0, 2};
  EXPECT_EQ(UpdateStamp(t), "1512190505");
  // This folder ends in a backslash and the next one does not; both results must have exactly one
  // separator before the tilde.
  EXPECT_EQ(ManifestCopyPath("C:\\Temp\\", UpdateStamp(t)), "C:\\Temp\\~Fetchora1512190505.ini");
  EXPECT_EQ(DownloadTempPath("C:\\Temp", "C:\\App\\daZurazo.dll", "1512190505"),
            "C:\\Temp\\~daZurazo1512190505.TMP");
  EXPECT_EQ(BackupPathOf("C:\\App\\Fetchora.exe"), "C:\\App\\Fetchora.bak");
  // The only dot is in the folder name, so it must not be taken for the start of an extension;
  // .bak is appended instead.
  EXPECT_EQ(BackupPathOf("C:\\App.v2\\README"), "C:\\App.v2\\README.bak");
}

TEST(UpdateNamesTest, OnlyPathsInsideTheProgramFolderAreAccepted) {
  for (const char* good : {"Fetchora.exe", "lang\\zh.dll", "a.b/c.dll"})
    EXPECT_TRUE(IsContainedRelativePath(good)) << good;
  // Windows drops trailing dots and blanks from a path component, so ".. " can act as the parent
  // folder. A colon marks a drive or an NTFS stream.
  for (const char* bad : {"", "..\\x.exe", "lang\\..\\..\\x.exe", "C:\\Windows\\x.exe", "\\x.exe", "/x.exe",
                          "a\\.. \\x.exe", "a\\...\\x.exe", "x.exe:stream"})
    EXPECT_FALSE(IsContainedRelativePath(bad)) << bad;
}

// ANSI is GBK here, as on the simulated desktop.
struct GbkSystem : platform::ISystem {
  platform::ProcessId currentProcessId() override { return 1; }
  std::string ownImagePath() override { return {}; }
  std::optional<std::string> processImagePath(platform::ProcessId) override { return {}; }
  std::optional<std::vector<platform::ProcessEntry>> processList() override { return {}; }
  std::unique_ptr<platform::IModule> loadLibrary(const std::string&) override { return {}; }
  std::unique_ptr<platform::INamedMutex> createNamedMutex(const std::string&) override { return {}; }
  bool enablePrivilege(const std::string&) override { return false; }
  bool exitWindows(std::uint32_t) override { return false; }
  // The function is declared noreturn, so the stub may not simply return like its neighbours.
  [[noreturn]] void exitProcess(int) override { std::abort(); }
  std::optional<std::string> environment(const std::string&) override { return {}; }
  bool shellExecute(platform::Hwnd, const std::string&, const std::string&, const std::string&,
                    const std::string&, int) override {
    return false;
  }
  std::string specialFolderPath(int) override { return {}; }
  std::string utf8ToAnsi(const std::string& s) override { return sim::utf8ToGbk(s); }
  std::string ansiToUtf8(const std::string& s) override { return sim::gbkToUtf8(s); }
  std::string codePageToUtf8(unsigned codePage, const std::string& bytes) override {
    return sim::codePageToUtf8(codePage, bytes);
  }
  std::string longTimeFormat() override { return "H:mm:ss"; }
};

TEST(UpdateManifestTest, ReadsTheFilesSectionInEveryEncoding) {
  GbkSystem system;
  // Holds a key outside [Files], a commented-out entry, blanks around a separator and a section
  // that follows. The first address contains further equals signs, so only the first one on a line
  // may split it.
  const std::string body =
      "; comment=ignored\r\n[general]\r\nversion=15.12.01\r\n[Files]\r\n升级.dll=http://h/a?x=1=2\r\n"
      ";Fetchora.exe=http://h/old\r\nFetchora.exe = http://h/b \r\n[more]\r\nz=http://h/z\r\n";
  // The code units are copied as they lie in memory, byte order mark first, which gives UTF-16LE
  // on a little-endian machine.
  std::u16string wide = u"\uFEFF" + core::Utf8ToUtf16(body);
  std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  // The GBK bytes carry no mark and the other two do; the paths must come out as the same UTF-8
  // each time.
  for (const std::string& bytes : {sim::utf8ToGbk(body), "\xEF\xBB\xBF" + body, utf16}) {
    const auto entries = ParseUpdateManifest(bytes, system);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "升级.dll");
    EXPECT_EQ(entries[0].address, "http://h/a?x=1=2");
    EXPECT_EQ(entries[1].path, "Fetchora.exe");
    EXPECT_EQ(entries[1].address, "http://h/b");
  }
}

}  // namespace
}  // namespace fetchora::online
