// The INI document and file: what a hand-edited file may hold, what a save
// keeps, and how values are read.
#include <gtest/gtest.h>

#include "core/ini_document.h"
#include "core/ini_file.h"
#include "core/settings_text.h"
#include "core/text.h"
#include "tests/support/fake_desktop.h"

namespace fetchora::core {
namespace {

// An unset expected value means the key must not be found, which is not the same as a key found
// with nothing after its equals sign. PrintTo lets a failure show the case's label instead of raw
// bytes.
struct ReadCase {
  const char* what;
  const char* text;
  const char* key;
  std::optional<std::string> expected;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }
};

class HandEditedIni : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HandEditedIni, Loads) {
  IniDocument doc;
  doc.parse(GetParam().text);
  EXPECT_EQ(doc.value("SETTING", GetParam().key), GetParam().expected);
}

// Each text isolates one liberty a person may take with the file. Of two ckLeave lines the first
// wins, and a section split in two is searched in both parts. Only the first equals sign separates
// key from value, so "GlobalPath=D:\a=b\" yields "D:\a=b\".
INSTANTIATE_TEST_SUITE_P(
    Cases, HandEditedIni,
    ::testing::Values(
        ReadCase{"blanks around key and value", "[SETTING]\r\n   ckLeave  =   1   \r\n", "ckLeave", "1"},
        ReadCase{"blanks around the section", "  [ SETTING ]  \r\nckLeave=1\r\n", "ckLeave", "1"},
        ReadCase{"bare LF breaks", "[SETTING]\nckLeave=1\n", "ckLeave", "1"},
        ReadCase{"comments skipped", "; note\r\n[SETTING]\r\n;ckLeave=0\r\n# x\r\nckLeave=1\r\n", "ckLeave",
                 "1"},
        ReadCase{"first duplicate counts", "[SETTING]\r\nckLeave=1\r\nckLeave=0\r\n", "ckLeave", "1"},
        ReadCase{"letter case ignored", "[setting]\r\nCKLEAVE=1\r\n", "ckLeave", "1"},
        ReadCase{"other section apart", "[Other]\r\nckLeave=0\r\n[SETTING]\r\nckLeave=1\r\n", "ckLeave", "1"},
        ReadCase{"key only in another section", "[Other]\r\nckLeave=1\r\n", "ckLeave", std::nullopt},
        ReadCase{"section given twice", "[SETTING]\r\na=1\r\n[Other]\r\nb=2\r\n[SETTING]\r\nckLeave=1\r\n",
                 "ckLeave", "1"},
        ReadCase{"empty value", "[SETTING]\r\nEdtLeaveTime=\r\n", "EdtLeaveTime", ""},
        ReadCase{"byte-order mark", "\xEF\xBB\xBF[SETTING]\r\nckLeave=1\r\n", "ckLeave", "1"},
        ReadCase{"value with equals sign", "[SETTING]\r\nGlobalPath=D:\\a=b\\\r\n", "GlobalPath",
                 "D:\\a=b\\"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "byte-order
      // mark" becomes byte_order_mark. Labels within a suite must still differ after the
      // replacement. The cast matters because isalnum is undefined for negative char values.
      std::string name;
      for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Existing keys are changed where they stand and a new one goes to the end of its section: b=1,
// Foreign, a=2 becomes b=8, Foreign, a=9, c=3. Setting b also drops its later duplicate.
TEST(IniDocument, KeepsOrderAndForeignContentAcrossWrites) {
  IniDocument doc;
  doc.parse("[Other]\r\nx=1\r\n[SETTING]\r\nb=1\r\nForeign=keep me\r\na=2\r\nb=old duplicate\r\n");
  doc.setValue("SETTING", "a", "9");
  doc.setValue("SETTING", "b", "8");
  doc.setValue("SETTING", "c", "3");
  const std::string text = doc.text();
  EXPECT_NE(text.find("[Other]\r\nx=1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[SETTING]\r\nb=8\r\nForeign=keep me\r\na=9\r\nc=3\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("old duplicate"), std::string::npos) << text;
  // Each line feed found must follow a carriage return, so the saved text holds no mixed line
  // ends.
  for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
    ASSERT_EQ(text[i - 1], '\r') << "bare LF at " << i;
  }
}

// The value carries a line break followed by "y=1". If it were written out raw, parsing the text
// again would find a key y that nobody set.
TEST(IniDocument, ValueCannotBreakTheLine) {
  IniDocument doc;
  doc.setValue("SETTING", "a", "x\r\ny=1");
  IniDocument again;
  again.parse(doc.text());
  EXPECT_EQ(again.value("SETTING", "y"), std::nullopt);
}

// The whole text must be a number that fits 32 bits. "0x1F" is 1*16+15 = 31, while "12a" has a
// leftover letter, "0x" has no digits and 99999999999 is too large, so these give nothing and not
// a partial result.
TEST(ParseIniInteger, Forms) {
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
      {"12", 12},
      {"-1", -1},
      {"0", 0},
      {"0x1F", 31},
      {"0X10", 16},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"<日期>", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999", std::nullopt},
      {"0x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseIniInteger(text), expected) << '"' << text << '"';
}

// The fake files outlive the IniFile objects made in a test, so opening a second IniFile on the
// same path acts as the program's next start.
class IniFileTest : public ::testing::Test {
 protected:
  testing::FakeFiles files;
  testing::FakeSystem system;
  const std::string path = "C:\\Data\\Setting.ini";
};

TEST_F(IniFileTest, MissingFileGivesDefaults) {
  IniFile ini(files, system, path);
  EXPECT_EQ(ini.readString("SETTING", "a", "def"), "def");
  EXPECT_EQ(ini.readInteger("SETTING", "a", 7), 7);
  EXPECT_TRUE(ini.readBool("SETTING", "a", true));
}

TEST_F(IniFileTest, LinesThatAreNoTextDoNotHideTheOthers) {
  files.writeFile(path, "[SETTING]\r\nckLeave=1\r\n\xFF\xFF\xFF");  // no GBK text
  IniFile ini(files, system, path);
  EXPECT_TRUE(ini.readBool("SETTING", "ckLeave", false));
}

// However a settings file was written, what can be read is read, a save
// keeps every key it does not write, and bytes that are no text stay as they
// were, with a copy of the old file beside it.
struct EncodingCase {
  const char* what;
  std::string bytes;
  std::string startsWith;  // the written file's first bytes
  std::string keptLine;    // raw bytes that must survive, or empty
  bool backedUp;
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.what; }
};

// Builds the file's bytes by hand: the mark FF FE, then each unit with its low byte first, so 张
// (U+5F20) becomes 20 5F.
std::string utf16le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (char16_t u : Utf8ToUtf16(utf8)) out += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return out;
}

// Nick holds non-ASCII text so that a wrongly guessed encoding shows in the value, and Foreign is
// a key the test never writes, so its survival proves the save kept it.
const std::string kSection = "[SETTING]\r\nNick=张三\r\nForeign=keep\r\n";

class SettingsEncoding : public IniFileTest, public ::testing::WithParamInterface<EncodingCase> {};

// Reads the file in its given encoding, saves one new key, checks the raw bytes and the backup,
// then opens the result afresh to see that old and new keys are all there.
TEST_P(SettingsEncoding, RoundTripsWithoutLosingAKey) {
  const EncodingCase& c = GetParam();
  files.writeFile(path, c.bytes);
  {
    IniFile ini(files, system, path);
    EXPECT_EQ(ini.readString("SETTING", "Nick", ""), "张三");
    // None of the files contains ckLeave, so this is the default. The write below therefore has to
    // add a line and not just replace one.
    EXPECT_FALSE(ini.readBool("SETTING", "ckLeave", false));
    ini.writeBool("SETTING", "ckLeave", true);
  }
  const std::string written = *files.bytes(path);
  EXPECT_EQ(written.rfind(c.startsWith, 0), 0u) << written;
  EXPECT_NE(written.find(c.keptLine), std::string::npos) << written;
  EXPECT_EQ(files.bytes(path + ".bak"), c.backedUp ? std::optional<std::string>(c.bytes) : std::nullopt);
  IniFile again(files, system, path);
  EXPECT_EQ(again.readString("SETTING", "Nick", ""), "张三");
  EXPECT_EQ(again.readString("SETTING", "Foreign", ""), "keep");
  EXPECT_TRUE(again.readBool("SETTING", "ckLeave", false));
  IniDocument doc;
  doc.assign(DecodeLines(written, system).lines);
  int sections = 0;
  // If the header were not recognised, for instance with a byte-order mark stuck to it, the save
  // would append another [SETTING]. The reads above could still succeed then, so the headers are
  // counted.
  for (const auto& line : doc.lines()) sections += line.text == "[SETTING]";
  EXPECT_EQ(sections, 1) << "the keys went to a second section";
}

// Strings containing NUL are built with an explicit length, as the plain constructor would stop at
// the NUL: "Odd=a\0b\r\n" is 9 bytes. Only the two cases with bytes that are no text expect a
// backup.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsEncoding,
    ::testing::Values(
        EncodingCase{"ANSI", testing::ToGbk(kSection), "[SETTING]\r\nNick=\xD5\xC5\xC8\xFD\r\n", "", false},
        EncodingCase{"UTF-8 with BOM", "\xEF\xBB\xBF" + kSection, "\xEF\xBB\xBF[SETTING]\r\nNick=张三", "",
                     false},
        EncodingCase{"UTF-16 LE with BOM", utf16le(kSection), std::string("\xFF\xFE[\0S\0", 5), "", false},
        // Notepad's default since Windows 10: read and written back as UTF-8.
        EncodingCase{"UTF-8 without BOM", kSection, "[SETTING]\r\nNick=张三\r\n", "", false},
        EncodingCase{"NUL inside",
                     testing::ToGbk("[SETTING]\r\nNick=张三\r\n") + std::string("Odd=a\0b\r\n", 9) +
                         "Foreign=keep\r\n",
                     "[SETTING]", std::string("\r\nOdd=a\0b\r\n", 11), true},
        EncodingCase{"invalid GBK bytes",
                     testing::ToGbk("[SETTING]\r\nNick=张三\r\n") + "Odd=\xFF\xFF\r\nForeign=keep\r\n",
                     "[SETTING]", "\r\nOdd=\xFF\xFF\r\n", true}),
    [](const auto& info) {
      std::string name;
      for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A file another program holds at start is never written over with the
// defaults the reads gave in place of its values.
TEST_F(IniFileTest, UnreadableFileIsNotOverwritten) {
  const std::string bytes = testing::ToGbk("[SETTING]\r\nckLeave=1\r\nForeign=keep\r\n");
  files.writeFile(path, bytes);
  // The fake is given the path in lower case here, although the test's own path is written with
  // capitals.
  files.unreadable.insert("c:\\data\\setting.ini");
  IniFile ini(files, system, path);
  // The file holds 1, but it cannot be read, so the caller gets its default. The same object must
  // remember this for the writes that follow.
  EXPECT_FALSE(ini.readBool("SETTING", "ckLeave", false));
  EXPECT_EQ(ini.readString("SETTING", "GlobalUser", ""), "");
  // While the file stays unreadable a save has nothing to merge with, so it fails loudly and
  // leaves the bytes alone.
  EXPECT_THROW(ini.writeBool("SETTING", "ckLeave", false), platform::FileError);
  EXPECT_EQ(files.bytes(path), bytes);

  // The same IniFile goes on, now that the file can be read. Its next save has to merge with the
  // real contents, which is why ckLeave=1 and Foreign are still found below.
  files.unreadable.clear();
  ini.writeBool("SETTING", "ckLeave", false);        // the default it gave: the file's value stays
  ini.writeString("SETTING", "GlobalUser", "签名");  // changed since: written
  IniFile again(files, system, path);
  EXPECT_TRUE(again.readBool("SETTING", "ckLeave", false));
  EXPECT_EQ(again.readString("SETTING", "GlobalUser", ""), "签名");
  EXPECT_EQ(again.readString("SETTING", "Foreign", ""), "keep");
}

// The file is read into memory once, and each write saves that whole copy immediately. A change
// made on disk in between is neither seen by reads nor kept by the next save.
TEST_F(IniFileTest, ReadsTheFileOnceAndRewritesAfterEveryValue) {
  files.writeFile(path, testing::ToGbk("[SETTING]\r\nNick=张三\r\n"));
  IniFile ini(files, system, path);
  EXPECT_EQ(ini.readString("SETTING", "Nick", ""), "张三");
  files.writeFile(path, "[SETTING]\r\nNick=changed behind our back\r\n");
  EXPECT_EQ(ini.readString("SETTING", "Nick", ""), "张三");

  // Taken after the test's own writes to the fake, so the differences below count the saves alone.
  const int before = files.writes;
  ini.writeBool("SETTING", "ckLeave", true);
  EXPECT_EQ(files.writes, before + 1);
  EXPECT_EQ(testing::FromGbk(*files.bytes(path)), "[SETTING]\r\nNick=张三\r\nckLeave=1\r\n");
  ini.writeInteger("SETTING", "EdtCkFileTime", -1);
  EXPECT_EQ(files.writes, before + 2);
  EXPECT_EQ(testing::FromGbk(*files.bytes(path)),
            "[SETTING]\r\nNick=张三\r\nckLeave=1\r\nEdtCkFileTime=-1\r\n");
}

// Any number other than zero is true, so 2 is true and the hexadecimal 0x0 is false. "yes" is no
// number, so c follows whichever default is passed.
TEST_F(IniFileTest, BooleansAreIntegers) {
  files.writeFile(path, "[SETTING]\r\na=2\r\nb=0\r\nc=yes\r\nd=0x0\r\n");
  IniFile ini(files, system, path);
  EXPECT_TRUE(ini.readBool("SETTING", "a", false));
  EXPECT_FALSE(ini.readBool("SETTING", "b", true));
  EXPECT_TRUE(ini.readBool("SETTING", "c", true));  // not a number: the default
  EXPECT_FALSE(ini.readBool("SETTING", "c", false));
  EXPECT_FALSE(ini.readBool("SETTING", "d", true));
}

TEST_F(IniFileTest, UnwritableFileThrows) {
  files.unwritable.insert("c:\\data\\setting.ini");
  IniFile ini(files, system, path);
  EXPECT_THROW(ini.writeString("SETTING", "a", "1"), platform::FileError);
}

// A file with lines that are no text is copied aside once per distinct
// content, however often it is saved; once every backup name is taken it
// is left untouched and the writes do not fail.
TEST_F(IniFileTest, OneBackupPerContentAndNoFailureWhenNoNameIsLeft) {
  const std::string odd = "[SETTING]\r\nckLeave=1\r\n\xFF\xFF\xFF\r\n";
  files.writeFile(path, odd);
  // Each run opens the file anew, and from the second on it already differs from the original by
  // its ckEnd line. Still, .bak must hold the first bytes and no .2.bak may appear.
  for (int run = 0; run < 3; ++run) {
    IniFile ini(files, system, path);
    ini.writeBool("SETTING", "ckEnd", run % 2 == 0);
    EXPECT_FALSE(ini.keptUntouched());
  }
  EXPECT_EQ(files.bytes(path + ".bak"), odd);
  EXPECT_FALSE(files.exists(path + ".2.bak"));

  // Occupies the backup names .2.bak to .999.bak, and the next line takes .bak itself. Their
  // contents match nothing, so none can pass for an earlier copy of the file.
  for (int n = 2; n <= 999; ++n) files.writeFile(path + "." + std::to_string(n) + ".bak", "other");
  files.writeFile(path + ".bak", "other");
  const std::string stranger = "[SETTING]\r\nckLeave=0\r\n\xFE\xFE\r\n";
  files.writeFile(path, stranger);
  IniFile ini(files, system, path);
  EXPECT_NO_THROW(ini.writeBool("SETTING", "ckEnd", true));
  EXPECT_NO_THROW(ini.writeString("SETTING", "GlobalUser", "签名"));
  EXPECT_TRUE(ini.keptUntouched());
  EXPECT_EQ(files.bytes(path), stranger);
  // The value was not saved, but it stays in memory, so the running program still reads back what
  // it set.
  EXPECT_EQ(ini.readString("SETTING", "GlobalUser", ""), "签名");
}

// Text the ANSI code page cannot hold (a Korean folder on a Chinese
// system, an emoji) is never saved as "?": the file becomes UTF-8 with its
// mark and every value comes back as it was.
TEST_F(IniFileTest, TextBeyondTheAnsiCodePageIsSavedLosslessly) {
  files.writeFile(path, testing::ToGbk("[SETTING]\r\nNick=张三\r\n"));
  {
    IniFile ini(files, system, path);
    ini.writeString("SETTING", "GlobalPath", "D:\\한국\\");
    ini.writeString("SETTING", "GlobalUser", "签名😀");
  }
  // The conversion covers the whole file, so Nick, which was stored as GBK, now has to appear in
  // UTF-8 behind the mark.
  EXPECT_EQ(files.bytes(path)->rfind("\xEF\xBB\xBF[SETTING]\r\nNick=张三\r\n", 0), 0u) << *files.bytes(path);
  IniFile again(files, system, path);
  EXPECT_EQ(again.readString("SETTING", "Nick", ""), "张三");
  EXPECT_EQ(again.readString("SETTING", "GlobalPath", ""), "D:\\한국\\");
  EXPECT_EQ(again.readString("SETTING", "GlobalUser", ""), "签名😀");
  // Text the code page holds keeps an ANSI file ANSI.
  files.writeFile(path, testing::ToGbk("[SETTING]\r\n"));
  IniFile ansi(files, system, path);
  ansi.writeString("SETTING", "GlobalUser", "签名");
  EXPECT_EQ(files.bytes(path), testing::ToGbk("[SETTING]\r\nGlobalUser=签名\r\n"));
}

}  // namespace
}  // namespace fetchora::core
