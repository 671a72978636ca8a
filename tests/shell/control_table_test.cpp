// The main window's declarative table: what other parts rely on.
#include "shell/control_table.h"

#include <gtest/gtest.h>

#include <set>

#include "shell/headless_view.h"

namespace fetchora::shell {
namespace {

// The controls are walked in table order and the whole list is compared, so a box that is added,
// dropped, renamed or moved fails here. Such a change to the table also changes the order in which
// settings are passed.
TEST(ControlTable, SettingsComeInTheOrderOfTheFile) {
  HeadlessView view;
  std::vector<std::string> pass;
  for (Control* c : view.form().controls()) {
    if (c->tag() == kDisplayOnlyTag) continue;
    if (c->kind() == ControlKind::CheckBox || c->kind() == ControlKind::ComboBox) pass.push_back(c->name());
  }
  const std::vector<std::string> expected = {"ckAutoRun",    "ckAutoStart", "EdtCkFileTime", "EdtShutWeek",
                                             "EdtShutDelay", "ckStartMin",  "CkFinishFile",  "ckLeave",
                                             "CkStart",      "ckEnd",       "ckFail",        "ckEnableExt",
                                             "ckBlockNick",  "ckBlockQQ",   "GlobalStyle",   "GlobalFile"};
  EXPECT_EQ(pass, expected);
}

// The tag is what takes a control out of a pass over the settings. Both sides are pinned:
// everything directly on the About tab must carry it, while the editors whose content is a setting
// must not.
TEST(ControlTable, DisplayOnlyControls) {
  HeadlessView view;
  std::set<std::string> displayOnly;
  for (Control* c : view.form().controls()) {
    if (c->tag() == kDisplayOnlyTag) displayOnly.insert(c->name());
  }
  for (Control* c : view.form().children(view["TabAboutUs"])) {
    EXPECT_TRUE(displayOnly.count(c->name())) << c->name() << " on the About tab";
  }
  for (const char* name : {"RevNum", "LblRevNum", "EdtLog"}) EXPECT_TRUE(displayOnly.count(name)) << name;
  for (const char* name : {"EdtSatrtMsg", "EdtBlockQQ", "GlobalPath", "EdtEnableExt", "EdtLeaveTime"}) {
    EXPECT_FALSE(displayOnly.count(name)) << name;
  }
}

TEST(ControlTable, ListEntries) {
  HeadlessView view;
  // Code may go by the index of an entry, so the order counts as much as the texts. In EdtShutWeek
  // entry 0 is every day and Sunday is 1, which puts Saturday at 7.
  const std::pair<const char*, std::vector<std::string>> lists[] = {
      {"EdtCkFileTime", {"3", "5", "6", "8", "10", "30", "60", "100"}},
      {"EdtShutWeek", {"每天", "星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"}},
      {"EdtShutDelay", {"30", "60", "120", "180"}},
      {"CkFinishFile", {"无操作", "最小化窗口", "关闭窗口"}},
  };
  for (const auto& [name, items] : lists) EXPECT_EQ(view[name].items(), items) << name;
  EXPECT_EQ(view["GlobalStyle"].items().size(), 15u);
  EXPECT_EQ(view["GlobalFile"].items().size(), 5u);
  // A style is chosen from the start, and the text shown must be the entry at that index.
  EXPECT_EQ(view["GlobalStyle"].text(), view["GlobalStyle"].items()[view["GlobalStyle"].itemIndex()]);
}

// The tags number the three editors from 0 in the order start, finished, failed. With the first
// editor at 25, its box CkStart lies at 36.
TEST(ControlTable, MessageEditorsSitElevenPixelsAboveTheirBoxes) {
  HeadlessView view;
  const std::tuple<const char*, const char*, int> rows[] = {
      {"CkStart", "EdtSatrtMsg", 0}, {"ckEnd", "EdtEndMsg", 1}, {"ckFail", "EdtFailMsg", 2}};
  for (const auto& [box, editor, tag] : rows) {
    EXPECT_EQ(view[editor].tag(), tag) << editor;
    EXPECT_EQ(view[editor].bounds().Top, view[box].bounds().Top - 11) << editor;
    EXPECT_EQ(view[editor].bounds().Width, 476);
    EXPECT_EQ(view[editor].bounds().Height, 36);
  }
  EXPECT_EQ(view["EdtSatrtMsg"].bounds().Top, 25);
}

// No box is clicked here, so each editor has to agree with its box in the state that the table
// itself sets up.
TEST(ControlTable, EditorsStartEnabledAsTheirBoxesAreTicked) {
  HeadlessView view;
  const std::pair<const char*, const char*> pairs[] = {
      {"CkStart", "EdtSatrtMsg"},      {"ckEnd", "EdtEndMsg"},      {"ckFail", "EdtFailMsg"},
      {"ckEnableExt", "EdtEnableExt"}, {"ckBlockQQ", "EdtBlockQQ"}, {"ckBlockNick", "EdtBlockNick"}};
  for (const auto& [box, editor] : pairs) EXPECT_EQ(view[editor].enabled(), view[box].checked()) << editor;
}

// Ticking the group box is enough to switch all six controls, with no handler set by the test. It
// is ticked and then unticked to show that the rule works both ways.
TEST(ControlTable, ShutdownGroupCarriesItsControls) {
  HeadlessView view;
  const char* inside[] = {"EdtShutWeek", "EdtShutTime", "EdtShutDelay",
                          "LblShutWeek", "LblShutTime", "LblShutDelay"};
  for (const char* name : inside) EXPECT_FALSE(view[name].enabled()) << name;
  ASSERT_TRUE(view.setChecked("ckAutoShutDown", true));
  for (const char* name : inside) EXPECT_TRUE(view[name].enabled()) << name;
  ASSERT_TRUE(view.setChecked("ckAutoShutDown", false));
  for (const char* name : inside) EXPECT_FALSE(view[name].enabled()) << name;
}

// The caption is changed on the action alone. The button and the tray item take theirs from it, so
// code that starts or stops the plan needs to set one caption, not three.
TEST(ControlTable, StartButtonAndTrayItemShowThePlanAction) {
  HeadlessView view;
  EXPECT_EQ(view["BtnPlan"].caption(), view["ActPlan"].caption());
  view["ActPlan"].setCaption("停止自动接收");
  EXPECT_EQ(view.value("BtnPlan"), "停止自动接收");
  EXPECT_EQ(view.value("TrayPlan"), "停止自动接收");
}

}  // namespace
}  // namespace fetchora::shell
