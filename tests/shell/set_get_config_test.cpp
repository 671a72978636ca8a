// The main window's settings through Setting.ini and the editor files.
#include <gtest/gtest.h>

#include <memory>

#include "core/ini_document.h"
#include "core/text.h"
#include "platform/codes.h"
#include "shell/control_table.h"
#include "shell/form_settings.h"
#include "shell/headless_view.h"
#include "tests/support/fake_desktop.h"

namespace fetchora::shell {
namespace {

using testing::FromGbk;
using testing::ToGbk;

// Ends in a backslash because file names are appended to it directly.
const std::string kData = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\";
const std::string kIni = kData + "Setting.ini";

// Keeps the fake files, system, registry, dialogs and gcf outside Run, so a second Run in the same
// test starts from whatever the first one left behind. That is how a restart of the program is
// played through.
class SetGetConfigTest : public ::testing::Test {
 protected:
  // One run of the program over the same files: a new window and store.
  struct Run {
    // The callbacks hold a reference to the fixture and count their calls there, so the fixture
    // must outlive each Run.
    Run(SetGetConfigTest& t, const std::vector<ControlSpec>& table)
        : view(table),
          store(t.files, t.system, kData),
          settings(view.form(), store, {t.files, t.system, t.registry, t.dialogs}, t.gcf,
                   {[&t] { ++t.setCheckEnabledCalls; }, [&t](Control&) { ++t.autoRunClicks; }, {}}) {}
    // Members are initialised in the order of declaration, and settings is built from view and
    // store, so it has to stay last.
    HeadlessView view;
    core::SettingsStore store;
    FormSettings settings;
  };

  // SetGetConfig(false) loads and SetGetConfig(true) saves. The Run lives on the heap so that the
  // references settings was given to its sibling members stay valid when the pointer is returned.
  std::unique_ptr<Run> load(const std::vector<ControlSpec>& table = MainFormControls()) {
    auto run = std::make_unique<Run>(*this, table);
    run->settings.SetGetConfig(false);
    return run;
  }
  void putIni(const std::string& text) { files.writeFile(kIni, ToGbk(text)); }
  // Parses the stored bytes anew on each call, so it reports what reached the file and not what
  // the window holds. A missing file is parsed as empty text and gives nullopt for the key.
  std::optional<std::string> iniValue(const std::string& key) {
    core::IniDocument doc;
    doc.parse(FromGbk(files.bytes(kIni).value_or("")));
    return doc.value("SETTING", key);
  }
  // The keys of the section, in file order.
  std::vector<std::string> iniKeys() {
    std::vector<std::string> keys;
    const std::string text = FromGbk(*files.bytes(kIni));
    // The 11 skips the nine characters of [SETTING] and its CR LF. The loop runs to the end of the
    // file and takes each line up to '=', so the list is right only when the section is the last
    // one and holds nothing but key=value lines ending in CR LF. The file must exist.
    std::size_t at = text.find("[SETTING]\r\n") + 11;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      keys.push_back(text.substr(at, text.find('=', at) - at));
    }
    return keys;
  }

  testing::FakeFiles files;
  testing::FakeSystem system;
  testing::FakeRegistry registry;
  testing::FakeDialogs dialogs;
  // Shared by all Runs of a test, so a value left here survives a simulated restart unless the
  // test clears it or the load overwrites it.
  core::TGlobalConfig gcf;
  int setCheckEnabledCalls = 0;
  int autoRunClicks = 0;
};

TEST_F(SetGetConfigTest, FirstStartShowsTheBuiltInStates) {
  // No file exists yet, so what the window shows can't come from a stored setting.
  auto run = load();
  const std::map<std::string, std::string> expected = {
      {"ckAutoRun", "false"},
      {"ckAutoStart", "false"},
      {"ckStartMin", "false"},
      {"ckLeave", "false"},
      {"CkStart", "true"},
      {"ckEnd", "false"},
      {"ckFail", "false"},
      {"ckEnableExt", "false"},
      {"ckBlockNick", "false"},
      {"ckBlockQQ", "false"},
      {"ckAutoShutDown", "false"},
      {"EdtLeaveTime", "5"},
      {"EdtCkFileTime", "6"},
      {"EdtShutWeek", "每天"},
      {"EdtShutDelay", "30"},
      {"CkFinishFile", "无操作"},
      {"GlobalStyle", "<日期>\\<昵称>"},
      {"GlobalFile", "<文件名>"},
      {"GlobalPath", "C:\\Users\\me\\Desktop\\"},
      {"EdtShutTime", "15:38:00"},
      {"EdtSatrtMsg",
       "您好，现在是Fetchora，请在文件名上标明规格要求\r\n如有接收失败或中断，请重新发送！\r\n"
       "接收文件开始:<文件名>"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(run->view.value(name), value) << name;
  // These lists show a built-in text with no item selected. As their index is what gets saved, a
  // first save writes -1 for EdtCkFileTime.
  for (const char* list : {"EdtCkFileTime", "EdtShutWeek", "EdtShutDelay", "CkFinishFile"}) {
    EXPECT_EQ(run->view[list].itemIndex(), -1) << list;
  }
  EXPECT_EQ(run->view["GlobalStyle"].itemIndex(), 1);
  EXPECT_EQ(gcf.User, "");
  EXPECT_EQ(setCheckEnabledCalls, 1);
  // Loading the built-in values must not create any file; that is left to a save.
  EXPECT_EQ(files.writes, 0);
}

TEST_F(SetGetConfigTest, EverySettingKindRoundTrips) {
  auto first = load();
  HeadlessView& v = first->view;
  ASSERT_TRUE(v.setChecked("ckAutoShutDown", true));  // enables the shutdown lists
  for (const char* box : {"ckAutoStart", "ckStartMin", "ckLeave", "ckEnd", "ckFail", "ckEnableExt",
                          "ckBlockNick", "ckBlockQQ"}) {
    ASSERT_TRUE(v.setChecked(box, true)) << box;
  }
  ASSERT_TRUE(v.setChecked("CkStart", false));
  ASSERT_TRUE(v.select("EdtCkFileTime", 3));
  ASSERT_TRUE(v.select("EdtShutWeek", 2));
  ASSERT_TRUE(v.select("EdtShutDelay", 1));
  ASSERT_TRUE(v.select("CkFinishFile", 2));
  ASSERT_TRUE(v.select("GlobalStyle", 13));
  ASSERT_TRUE(v.select("GlobalFile", 4));
  // 75930 seconds after midnight, which is 21:05:30.
  v["EdtShutTime"].setTimeOfDay(21 * 3600 + 5 * 60 + 30);
  v["GlobalPath"].setText("E:\\收件\\");
  v["EdtLeaveTime"].setText("12");
  // Enabled directly, so that the asserted setText calls below do not depend on the state of the
  // check boxes set above.
  for (const char* memo : {"EdtSatrtMsg", "EdtEndMsg", "EdtFailMsg", "EdtBlockQQ", "EdtBlockNick"}) {
    v[memo].setEnabled(true);
  }
  ASSERT_TRUE(v.setText("EdtSatrtMsg", "第一行\r\n第二行\r\n\r\n第四行 <文件名>"));
  ASSERT_TRUE(v.setText("EdtEndMsg", "完成 <数量>"));
  ASSERT_TRUE(v.setText("EdtFailMsg", ""));
  ASSERT_TRUE(v.setText("EdtBlockQQ", "10001\r\n10002"));
  ASSERT_TRUE(v.setText("EdtBlockNick", "张三 \r\n李四"));
  gcf.User = "—— 小王";
  ASSERT_TRUE(first->settings.SetGetConfig(true));
  auto saved = v.values();

  // The signature lives in the shared gcf, so without this the last check would pass even if
  // nothing had been stored.
  gcf.User.clear();
  auto second = load();
  auto loaded = second->view.values();
  for (const auto& [name, value] : saved) {
    if (name == "EdtEndMsg" || name == "EdtFailMsg" || name == "EdtBlockQQ" || name == "EdtBlockNick")
      continue;
    EXPECT_EQ(loaded[name], value) << name;
  }
  for (const char* memo : {"EdtEndMsg", "EdtFailMsg", "EdtBlockQQ", "EdtBlockNick"}) {
    EXPECT_EQ(second->view[memo].text(), v[memo].text()) << memo;
  }
  EXPECT_EQ(second->view["EdtShutWeek"].itemIndex(), 2);
  EXPECT_EQ(second->view["GlobalStyle"].itemIndex(), 13);
  EXPECT_EQ(gcf.User, "—— 小王");
}

TEST_F(SetGetConfigTest, AllowedExtensionsAreNotStored) {
  auto first = load();
  // The changed text is saved and then lost: the next load shows the built-in list again.
  first->view["EdtEnableExt"].setText("exe");
  ASSERT_TRUE(first->settings.SetGetConfig(true));
  auto second = load();
  EXPECT_EQ(second->view["EdtEnableExt"].text(),
            "rar,zip,jpg,png,jpeg,bmp,cdr,psd,tif,ai,txt,xls,xlsx,docx,doc,rtf,ppt");
}

TEST_F(SetGetConfigTest, NewFileHoldsThePassThenTheExplicitKeys) {
  auto run = load();
  ASSERT_TRUE(run->settings.SetGetConfig(true));
  // A new file has no earlier key places to respect, so this is the order in which the save
  // writes. GlobalUser is absent because gcf.User is empty here.
  const std::vector<std::string> expected = {
      "ckAutoRun",  "ckAutoStart",  "EdtCkFileTime",  "EdtShutWeek", "EdtShutDelay",
      "ckStartMin", "CkFinishFile", "ckLeave",        "CkStart",     "ckEnd",
      "ckFail",     "ckEnableExt",  "ckBlockNick",    "ckBlockQQ",   "GlobalStyle",
      "GlobalFile", "GlobalPath",   "ckAutoShutDown", "EdtShutTime", "EdtLeaveTime"};
  EXPECT_EQ(iniKeys(), expected);
  EXPECT_EQ(iniValue("EdtCkFileTime"), "-1");
  EXPECT_EQ(iniValue("CkStart"), "1");
  EXPECT_EQ(iniValue("ckAutoRun"), "0");
  EXPECT_EQ(iniValue("GlobalStyle"), "<日期>\\<昵称>");
  EXPECT_EQ(iniValue("GlobalFile"), "<文件名>");
  EXPECT_EQ(iniValue("EdtShutTime"), "15:38:00");
  EXPECT_EQ(iniValue("EdtLeaveTime"), "5");
  for (const char* memo : {"EdtSatrtMsg", "EdtEndMsg", "EdtFailMsg", "EdtBlockQQ", "EdtBlockNick"}) {
    EXPECT_TRUE(files.bytes(kData + memo + ".dat")) << memo;
  }
  EXPECT_FALSE(files.bytes(kData + "EdtLog.dat"));
}

TEST_F(SetGetConfigTest, DisplayOnlyControlsAreNoSettings) {
  std::vector<ControlSpec> table = MainFormControls();
  for (ControlSpec& row : table) {
    // Tag 999 takes a row out of both load and save. One check box, one memo and one list are
    // covered, as each is stored in its own way: 0 or 1, a .dat file, an index.
    if (row.name == "ckStartMin" || row.name == "EdtBlockQQ" || row.name == "CkFinishFile") row.tag = 999;
  }
  // The stored values differ from the built-in states, otherwise a skipped load could not be told
  // from a performed one.
  putIni("[SETTING]\r\nckStartMin=1\r\nCkFinishFile=2\r\n");
  files.writeFile(kData + "EdtBlockQQ.dat", "10001");
  auto run = load(table);
  EXPECT_FALSE(run->view["ckStartMin"].checked());
  EXPECT_EQ(run->view["CkFinishFile"].itemIndex(), -1);
  EXPECT_EQ(run->view["EdtBlockQQ"].text(), "");
  ASSERT_TRUE(run->settings.SetGetConfig(true));
  EXPECT_EQ(iniValue("ckStartMin"), "1");  // untouched, not rewritten as 0
  EXPECT_EQ(iniValue("CkFinishFile"), "2");
  EXPECT_EQ(files.bytes(kData + "EdtBlockQQ.dat"), "10001");
}

TEST_F(SetGetConfigTest, SignatureIsNeverErasedByAnEmptyOne) {
  struct Case {
    std::optional<std::string> stored;
    std::string inMemory;
    std::optional<std::string> afterSave;
  };
  const Case cases[] = {
      {"Bob", "", "Bob"},
      {"Bob", "Ann", "Ann"},
      {std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    putIni(c.stored ? "[SETTING]\r\nGlobalUser=" + *c.stored + "\r\n" : "");
    auto run = load();
    // The second case leaves "Ann" in gcf.User, so the third also shows that loading a file
    // without the key resets the signature to empty.
    EXPECT_EQ(gcf.User, c.stored.value_or(""));
    gcf.User = c.inMemory;
    ASSERT_TRUE(run->settings.SetGetConfig(true));
    // An empty signature in memory leaves the stored "Bob" alone, and where nothing was stored it
    // does not create the key either.
    EXPECT_EQ(iniValue("GlobalUser"), c.afterSave) << c.stored.value_or("-") << "/" << c.inMemory;
  }
}

TEST_F(SetGetConfigTest, IdleMinutesAreWrittenAsTextAndReadAsANumber) {
  // The file keeps what was typed, and conversion happens on the next load: "07" is stored as "07"
  // and shown as 7, while "" and "x" are no numbers and show the built-in 5.
  const std::pair<std::string, std::string> cases[] = {{"", "5"}, {"12", "12"}, {"07", "7"}, {"x", "5"}};
  for (const auto& [typed, shown] : cases) {
    auto first = load();
    first->view["EdtLeaveTime"].setText(typed);
    ASSERT_TRUE(first->settings.SetGetConfig(true));
    EXPECT_EQ(iniValue("EdtLeaveTime"), typed);
    EXPECT_EQ(load()->view["EdtLeaveTime"].text(), shown) << '"' << typed << '"';
  }
}

TEST_F(SetGetConfigTest, RestoringAutoRunDoesNotRunItsHandler) {
  putIni("[SETTING]\r\nckAutoRun=1\r\nCkStart=0\r\n");
  // Built by hand instead of through load(), because the click handlers have to be in place before
  // the settings are read.
  Run run(*this, MainFormControls());
  int startClicks = 0;
  run.view["CkStart"].setHandler(ControlEvent::Click, [&](Control&) { ++startClicks; });
  // This handler and the callback passed by Run raise the same counter, so zero after the load
  // means that neither ran. The single count after the click means that just one handler is
  // attached by then.
  run.view["ckAutoRun"].setHandler(ControlEvent::Click, [&](Control&) { ++autoRunClicks; });
  run.settings.SetGetConfig(false);
  EXPECT_TRUE(run.view["ckAutoRun"].checked());
  EXPECT_EQ(autoRunClicks, 0);
  EXPECT_EQ(registry.writes, 0);
  EXPECT_TRUE(dialogs.boxes.empty());
  // CkStart is checked by default, so the stored 0 really changes it and causes one click.
  EXPECT_EQ(startClicks, 1);  // a box set to a new state runs its click handler
  ASSERT_TRUE(run.view.click("ckAutoRun"));
  EXPECT_EQ(autoRunClicks, 1);  // attached at the end of the load
}

TEST_F(SetGetConfigTest, ListIndexForms) {
  struct Case {
    const char* stored;
    int index;
    const char* text;
  };
  // A hexadecimal index is accepted; an index past the end, a negative one and a non-number all
  // end as -1 with the built-in text. Item 2 is "6", the same as that built-in text, so only the
  // index tells "0x2" from a rejected value.
  const Case cases[] = {{"-1", -1, "6"}, {"3", 3, "8"},    {"0x2", 2, "6"},
                        {"99", -1, "6"}, {"abc", -1, "6"}, {"-5", -1, "6"}};
  for (const auto& c : cases) {
    putIni(std::string("[SETTING]\r\nEdtCkFileTime=") + c.stored + "\r\n");
    auto run = load();
    EXPECT_EQ(run->view["EdtCkFileTime"].itemIndex(), c.index) << c.stored;
    EXPECT_EQ(run->view["EdtCkFileTime"].text(), c.text) << c.stored;
  }
}

TEST_F(SetGetConfigTest, TemplateListsHoldTheirText) {
  struct Case {
    std::string style;
    int styleIndex;
  };
  // The template itself is stored, and the index is found from it. A known text such as "<日期>"
  // selects item 0, while an unknown one is kept with index -1. An empty stored value stays empty
  // and does not bring back the built-in template.
  const Case cases[] = {{"<QQ>\\<日期>", 13}, {"自定义\\<QQ>", -1}, {"", -1}, {"<日期>", 0}};
  for (const auto& c : cases) {
    putIni("[SETTING]\r\nGlobalStyle=" + c.style + "\r\nGlobalFile=<日期>-<文件名>\r\n");
    auto run = load();
    EXPECT_EQ(run->view["GlobalStyle"].text(), c.style);
    EXPECT_EQ(run->view["GlobalStyle"].itemIndex(), c.styleIndex) << c.style;
    EXPECT_EQ(run->view["GlobalFile"].itemIndex(), 2);
    ASSERT_TRUE(run->settings.SetGetConfig(true));
    EXPECT_EQ(iniValue("GlobalStyle"), c.style);
    EXPECT_EQ(iniValue("GlobalFile"), "<日期>-<文件名>");
  }
}

TEST_F(SetGetConfigTest, EditorFilesAreAnsiCrLfWithoutFinalBreak) {
  // A bare LF is turned into CR LF. A final break is written only if the text has one, so "末尾"
  // followed by a break keeps exactly that one.
  const std::pair<std::string, std::string> cases[] = {
      {"您好\r\n接收文件开始:<文件名>", "您好\r\n接收文件开始:<文件名>"},
      {"甲\n乙", "甲\r\n乙"},
      {"末尾\r\n", "末尾\r\n"},
      {"", ""},
  };
  for (const auto& [text, content] : cases) {
    auto run = load();
    run->view["EdtSatrtMsg"].setText(text);
    ASSERT_TRUE(run->settings.SetGetConfig(true));
    EXPECT_EQ(files.bytes(kData + "EdtSatrtMsg.dat"), ToGbk(content));
  }
}

// An editor file is read as far as it is text (a byte-order mark selects its
// encoding) and written back in its encoding; one that was not all text is
// first copied beside it, one that could not be read is left alone.
struct EditorFileCase {
  const char* what;
  std::string bytes;
  // What the editor shows after the load, before the test appends "!".
  std::string shown;
  // Compared with the entire file after the save, not just with its start. It is not used when
  // written is false, as the original bytes are expected then.
  std::string writtenPrefix;
  bool backedUp;
  // False also makes the test mark the file unreadable before the load.
  bool written;
};

TEST_F(SetGetConfigTest, EditorFileOfAnyEncodingKeepsItsText) {
  const std::string dat = kData + "EdtEndMsg.dat";
  // Strings with NUL bytes need explicit lengths, or they would end at the first NUL. The UTF-16
  // text has a 2-byte mark and four 2-byte units, 10 in all, and the added "!" makes 12. In the
  // NUL case the editor drops the NUL, so the exact bytes survive only in the .bak copy.
  const EditorFileCase cases[] = {
      {"ANSI", ToGbk("甲\r\n乙"), "甲\r\n乙", ToGbk("甲\r\n乙!"), false, true},
      {"UTF-8 BOM", "\xEF\xBB\xBF甲\r\n乙", "甲\r\n乙", "\xEF\xBB\xBF甲\r\n乙!", false, true},
      {"UTF-8 without BOM", "甲\r\n乙", "甲\r\n乙", "甲\r\n乙!", false, true},
      {"UTF-16 LE BOM", std::string("\xFF\xFE\x32\x75\r\0\n\0\x59\x4E", 10), "甲\r\n乙",
       std::string("\xFF\xFE\x32\x75\r\0\n\0\x59\x4E!\0", 12), false, true},
      {"NUL inside", ToGbk("甲") + std::string("\0", 1) + ToGbk("\r\n乙"), "甲\r\n乙", ToGbk("甲\r\n乙!"),
       true, true},
      {"unreadable", ToGbk("甲\r\n乙"), "成功接收（<数量>）文件(文件夹):\r\n<文件名>", ToGbk("甲\r\n乙"),
       false, false},
  };
  for (const auto& c : cases) {
    // Starts each case with no files, so a .bak from one case can't show up in the next.
    files = testing::FakeFiles();
    files.writeFile(dat, c.bytes);
    if (!c.written) files.unreadable.insert(core::LowerAscii(dat));
    auto run = load();
    EXPECT_EQ(run->view["EdtEndMsg"].text(), c.shown) << c.what;
    // The added character makes the text differ from what was loaded, so a save that wrote nothing
    // would be noticed.
    run->view["EdtEndMsg"].setText(run->view["EdtEndMsg"].text() + "!");
    // A file still held fails the save, as an unwritable one does.
    ASSERT_EQ(run->settings.SetGetConfig(true), c.written) << c.what;
    files.unreadable.clear();
    EXPECT_EQ(files.bytes(dat), c.written ? c.writtenPrefix : c.bytes) << c.what;
    EXPECT_EQ(files.bytes(dat + ".bak"), c.backedUp ? std::optional<std::string>(c.bytes) : std::nullopt)
        << c.what;
  }
}

// Setting.ini held by another program at start: the close cannot save over
// it; once it can be read again, the save keeps the file's values for what
// the user did not change.
TEST_F(SetGetConfigTest, UnreadableSettingsFileKeepsEveryKey) {
  putIni("[SETTING]\r\nckLeave=1\r\nEdtLeaveTime=12\r\nGlobalStyle=<年>\r\nForeign=keep\r\n");
  const std::string before = *files.bytes(kIni);
  files.unreadable.insert(core::LowerAscii(kIni));
  // The load falls back to built-in values, so the window now disagrees with the file, for example
  // with 5 idle minutes against the stored 12.
  auto run = load();
  EXPECT_FALSE(run->view["ckLeave"].checked());
  EXPECT_FALSE(run->settings.SetGetConfig(true));
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(files.bytes(kIni), before);

  files.unreadable.clear();
  // The one setting changed by hand, and so the one that must override the file. If the save wrote
  // every value in the window, ckLeave would become 0 and EdtLeaveTime 5.
  run->view["ckFail"].setChecked(true);
  ASSERT_TRUE(run->settings.SetGetConfig(true));
  EXPECT_EQ(iniValue("ckLeave"), "1");
  EXPECT_EQ(iniValue("EdtLeaveTime"), "12");
  EXPECT_EQ(iniValue("GlobalStyle"), "<年>");
  EXPECT_EQ(iniValue("Foreign"), "keep");
  EXPECT_EQ(iniValue("ckFail"), "1");
}

TEST_F(SetGetConfigTest, DeletedEditorFileBringsBackTheBuiltInText) {
  auto first = load();
  const std::string builtIn = first->view["EdtSatrtMsg"].text();
  // Four lines, where the built-in text has three, so the line count below proves that the file
  // was read.
  first->view["EdtSatrtMsg"].setText("1\r\n2\r\n3\r\n4");
  ASSERT_TRUE(first->settings.SetGetConfig(true));
  EXPECT_EQ(load()->view["EdtSatrtMsg"].lines().size(), 4u);
  files.deleteFile(kData + "EdtSatrtMsg.dat");
  EXPECT_EQ(load()->view["EdtSatrtMsg"].text(), builtIn);
}

TEST_F(SetGetConfigTest, HandEditedFileLoadsAndKeepsWhatItDoesNotKnow) {
  // Covers blanks around key and value, comment lines, an unknown key, a key repeated in the
  // section and a known key in another section. Of the two ckEnd lines the first counts, and
  // ckFail under [Other] does not reach the window.
  putIni(
      "; edited by hand\r\n"
      "[Other]\r\nckFail=1\r\n"
      "[SETTING]\r\n"
      "  ckLeave   =  1  \r\n"
      "Foreign=keep me\r\n"
      "ckEnd=1\r\nckEnd=0\r\n"
      "# a note\r\n"
      "EdtShutTime = 8:30:00\r\n");
  auto run = load();
  EXPECT_TRUE(run->view["ckLeave"].checked());
  EXPECT_TRUE(run->view["ckEnd"].checked());
  EXPECT_FALSE(run->view["ckFail"].checked());
  EXPECT_EQ(run->view.value("EdtShutTime"), "08:30:00");
  ASSERT_TRUE(run->settings.SetGetConfig(true));
  EXPECT_EQ(iniValue("Foreign"), "keep me");
  core::IniDocument doc;
  doc.parse(FromGbk(*files.bytes(kIni)));
  EXPECT_EQ(doc.value("Other", "ckFail"), "1");
  // In a new file ckAutoRun comes first; here ckLeave keeps its lead because the save updates
  // lines where they stand.
  EXPECT_EQ(iniKeys().front(), "ckLeave");  // keys keep their first place
}

TEST_F(SetGetConfigTest, TimePickerUsesTheLongTimeFormat) {
  // The stored text follows the system's time format, 21:05:30 becoming "PM 9:05:30". Loading it
  // must restore the afternoon, or the hour would come back as 9.
  system.timeFormat = "tt h:mm:ss";
  auto first = load();
  first->view["EdtShutTime"].setTimeOfDay(21 * 3600 + 5 * 60 + 30);
  ASSERT_TRUE(first->settings.SetGetConfig(true));
  EXPECT_EQ(iniValue("EdtShutTime"), "PM 9:05:30");
  EXPECT_EQ(load()->view.value("EdtShutTime"), "21:05:30");
}

TEST_F(SetGetConfigTest, UnwritableFileStopsTheSaveAndTellsTheUser) {
  // One file from each kind of storage. A failure in either must end the save with a single
  // message that names the path.
  for (const std::string& path : {kIni, kData + "EdtSatrtMsg.dat"}) {
    testing::FakeFiles fresh;
    files = fresh;
    dialogs.boxes.clear();
    // Paths in this set are lower-cased, as they are for unreadable files.
    files.unwritable.insert(core::LowerAscii(path));
    auto run = load();
    EXPECT_FALSE(run->settings.SetGetConfig(true)) << path;
    ASSERT_EQ(dialogs.boxes.size(), 1u) << path;
    EXPECT_EQ(dialogs.boxes[0].caption, "Morvane软件");
    EXPECT_NE(dialogs.boxes[0].text.find(path), std::string::npos) << dialogs.boxes[0].text;
    EXPECT_TRUE(dialogs.boxes[0].flags & platform::mb::kIconError);
    // When only the editor file is blocked, Setting.ini could still be written, so the missing key
    // shows that the save stopped before it got to GlobalPath.
    EXPECT_EQ(iniValue("GlobalPath"), std::nullopt) << "the save went on after " << path;
  }
}

}  // namespace
}  // namespace fetchora::shell
