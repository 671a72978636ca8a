// The abstract form: lookup, state rules of the control kinds, and the
// events that the user's actions raise.
#include "shell/form.h"

#include <gtest/gtest.h>

#include "shell/control_table.h"
#include "shell/headless_view.h"

namespace fetchora::shell {
namespace {

using K = ControlKind;

// Fills in just the fields that the structure checks need; the others keep their defaults. An
// empty parent is meant for the form's own row.
ControlSpec row(K kind, std::string name, std::string parent) {
  ControlSpec s;
  s.kind = kind;
  s.name = std::move(name);
  s.parent = std::move(parent);
  return s;
}

// The first row must be the form, a parent must stand before its children, and names that differ
// only in letter case, such as a and A, count as the same. A table that breaks this, or an empty
// one, is refused by the constructor.
TEST(Form, RejectsBrokenTables) {
  const std::pair<const char*, std::vector<ControlSpec>> cases[] = {
      {"no form first", {row(K::Label, "a", "")}},
      {"name twice", {row(K::Form, "F", ""), row(K::Label, "a", "F"), row(K::Label, "A", "F")}},
      {"child before parent", {row(K::Form, "F", ""), row(K::Label, "a", "P"), row(K::Panel, "P", "F")}},
      {"empty", {}},
  };
  for (const auto& [what, table] : cases) EXPECT_THROW(Form{table}, std::invalid_argument) << what;
}

// An unknown name gives null from find but an exception from control, so code that is unsure
// whether a control exists has to ask find.
TEST(Form, LooksUpNamesWithoutLetterCase) {
  HeadlessView view;
  EXPECT_EQ(&view.form().control("CKAUTORUN"), &view["ckAutoRun"]);
  EXPECT_EQ(view.form().find("noSuchControl"), nullptr);
  EXPECT_THROW(view.form().control("noSuchControl"), std::out_of_range);
}

// Setting a handler replaces the earlier one: if both ran, the first change would count 101
// instead of 1. The box starts unticked, so setting it to false is no change, while setting it to
// true and then clicking it are two.
TEST(Form, CheckBoxRunsItsClickHandlerOnlyWhenItsStateChanges) {
  HeadlessView view;
  Control& box = view["ckLeave"];
  int clicks = 0;
  box.setHandler(ControlEvent::Click, [&](Control&) { clicks += 100; });
  box.setHandler(ControlEvent::Click, [&](Control& sender) {
    EXPECT_EQ(&sender, &box);
    ++clicks;
  });
  box.setChecked(false);
  EXPECT_EQ(clicks, 0);
  box.setChecked(true);
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(view.click("ckLeave"));
  EXPECT_FALSE(box.checked());
  EXPECT_EQ(clicks, 2);
}

// The match ignores letter case and the first entry in list order wins: <日期> chooses entry 0
// although entry 1 begins with it too. A match shows the whole entry, so <日期>\<昵 turns into
// <日期>\<昵称>. Text that begins no entry stays as it is at index -1, and empty text chooses nothing
// rather than the first entry.
TEST(Form, ListTextChoosesTheFirstEntryThatBeginsWithIt) {
  struct Case {
    std::string text;
    int index;
    std::string shown;
  };
  const Case cases[] = {
      {"<日期>\\<昵称>", 1, "<日期>\\<昵称>"}, {"<日期>", 0, "<日期>"},
      {"<日期>\\<昵", 1, "<日期>\\<昵称>"},    {"<qq>\\<日期>", 13, "<QQ>\\<日期>"},
      {"自定义\\<QQ>", -1, "自定义\\<QQ>"},    {"", -1, ""},
  };
  for (const auto& c : cases) {
    HeadlessView view;
    Control& list = view["GlobalStyle"];
    list.setText(c.text);
    EXPECT_EQ(list.itemIndex(), c.index) << c.text;
    EXPECT_EQ(list.text(), c.shown) << c.text;
  }
}

TEST(Form, ListIndexShowsItsEntry) {
  HeadlessView view;
  Control& list = view["EdtCkFileTime"];
  EXPECT_EQ(list.text(), "6");
  // The eight entries end at index 7. An index past the end drops the choice but leaves the old
  // text standing, unlike an explicit -1, which further down clears the text as well.
  list.setItemIndex(8);  // no such entry
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_EQ(list.text(), "6");
  list.setItemIndex(4);
  EXPECT_EQ(list.text(), "10");
  list.setItemIndex(-1);
  EXPECT_EQ(list.text(), "");
}

// A user's action needs the control and its parents enabled and a control of a fitting kind that
// is not read-only. A refused action returns false, leaves the value alone and raises no event.
TEST(Form, DisabledControlsTakeNoUserAction) {
  HeadlessView view;
  int changes = 0;
  view["EdtShutWeek"].setHandler(ControlEvent::Change, [&](Control&) { ++changes; });
  EXPECT_FALSE(view.select("EdtShutWeek", 2));  // its group is not ticked
  EXPECT_EQ(view["EdtShutWeek"].itemIndex(), -1);
  view["ckAutoShutDown"].setEnabled(false);
  // The list's own flag is now on, so the refusal that follows can only come from its disabled
  // parent.
  view["EdtShutWeek"].setEnabled(true);
  EXPECT_FALSE(view.select("EdtShutWeek", 2));  // a parent is disabled
  view["ckAutoShutDown"].setEnabled(true);
  // The group is still not ticked. The tick matters only through the enabled state it gives the
  // children, and that was set by hand above.
  EXPECT_TRUE(view.select("EdtShutWeek", 2));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(view.setChecked("RevNum", true));  // not a box
  view["GlobalPath"].setReadOnly(true);
  EXPECT_FALSE(view.setText("GlobalPath", "X:\\"));
}

TEST(Form, TypedKeysPassTheKeyHandlerAndTheLengthLimit) {
  HeadlessView view;
  Control& field = view["EdtLeaveTime"];
  // The handler refuses a key by emptying it. Backspace has to be let through by name, since it is
  // no digit; a character of several bytes such as 分 already fails the size test.
  field.setKeyHandler([](Control&, std::string& key) {
    if (key != "\b" && (key.size() != 1 || key[0] < '0' || key[0] > '9')) key.clear();
  });
  int changes = 0;
  field.setHandler(ControlEvent::Change, [&](Control&) { ++changes; });
  field.setText("");
  ASSERT_TRUE(view.type("EdtLeaveTime", "1a分2b3"));
  EXPECT_EQ(field.text(), "12");  // two characters at most
  // Of the typed keys, 1 and 2 go in, a, 分 and b are refused by the handler, and 3 passes it but
  // meets the length limit. Only the two that altered the text raise a change.
  EXPECT_EQ(changes, 2);
  ASSERT_TRUE(view.type("EdtLeaveTime", "\b"));
  EXPECT_EQ(field.text(), "1");
}

// The group is ticked first because the picker would otherwise be disabled and refuse the text. A
// time without seconds gets 00, so 09:30 becomes 09:30:00. An hour of 25 is refused: the earlier
// time stays and no second change is raised.
TEST(Form, TimePickerTakesATypedTime) {
  HeadlessView view;
  ASSERT_TRUE(view.setChecked("ckAutoShutDown", true));
  int changes = 0;
  view["EdtShutTime"].setHandler(ControlEvent::Change, [&](Control&) { ++changes; });
  EXPECT_TRUE(view.setText("EdtShutTime", "09:30"));
  EXPECT_EQ(view.value("EdtShutTime"), "09:30:00");
  EXPECT_FALSE(view.setText("EdtShutTime", "25:00:00"));
  EXPECT_EQ(view.value("EdtShutTime"), "09:30:00");
  EXPECT_EQ(changes, 1);
}

TEST(Form, FocusRaisesExitThenEnter) {
  HeadlessView view;
  std::vector<std::string> events;
  for (const char* memo : {"EdtSatrtMsg", "EdtEndMsg"}) {
    // Both editors are enabled by hand, so that the test does not depend on whether their boxes
    // are ticked.
    view[memo].setEnabled(true);
    view[memo].setHandler(ControlEvent::Enter, [&](Control& c) { events.push_back("enter " + c.name()); });
    view[memo].setHandler(ControlEvent::Exit, [&](Control& c) { events.push_back("exit " + c.name()); });
  }
  view.focus("EdtSatrtMsg");
  // Focusing the control that already has the focus raises nothing. A real move raises the exit of
  // the old control before the enter of the new one.
  view.focus("EdtSatrtMsg");
  view.focus("EdtEndMsg");
  EXPECT_EQ(events, (std::vector<std::string>{"enter EdtSatrtMsg", "exit EdtSatrtMsg", "enter EdtEndMsg"}));
  EXPECT_EQ(view.form().focused(), &view["EdtEndMsg"]);
}

// Pages count from 0, so TabMsg is the second and TabAboutUs the fifth. The page can change
// through a click, which also runs the tab's handler, or from code through showPage.
TEST(Form, ClickedTabBecomesTheActivePage) {
  HeadlessView view;
  int clicks = 0;
  view["TabMsg"].setHandler(ControlEvent::Click, [&](Control&) { ++clicks; });
  ASSERT_TRUE(view.click("TabMsg"));
  EXPECT_EQ(view["CtrlPage"].itemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  view.form().showPage(view["TabAboutUs"]);
  EXPECT_EQ(view["CtrlPage"].itemIndex(), 4);
}

TEST(Form, CaretStaysInsideTheText) {
  HeadlessView view;
  Control& memo = view["EdtFailMsg"];
  memo.setText("失败:\r\n<文件名>");
  // The text is ten characters long: three before the line break, two for CR LF and five for the
  // token. Both -1 and a position past the end put the caret at 10, behind the last character.
  const std::pair<int, int> cases[] = {{-1, 10}, {0, 0}, {3, 3}, {99, 10}};
  for (const auto& [asked, placed] : cases) {
    memo.setCaret(asked);
    EXPECT_EQ(memo.caret(), placed) << asked;
  }
}

TEST(Form, ViewsHearOfEveryRealChange) {
  HeadlessView view;
  // Counting starts here, so whatever was reported while the view was set up does not matter.
  const std::size_t before = view.changes().size();
  view["RevNum"].setCaption("0");   // unchanged
  view["ckEnd"].setChecked(false);  // unchanged
  EXPECT_EQ(view.changes().size(), before);
  view["RevNum"].setCaption("3");
  view["GlobalFile"].setItemIndex(2);
  // Two calls give three reports, because choosing an entry reports the new index first and then
  // the text that goes with it.
  ASSERT_EQ(view.changes().size(), before + 3);
  EXPECT_EQ(view.changes()[before].control, "RevNum");
  EXPECT_EQ(view.changes()[before].what, ControlProperty::Caption);
  EXPECT_EQ(view.changes()[before + 1].what, ControlProperty::ItemIndex);
  EXPECT_EQ(view.changes()[before + 2].what, ControlProperty::Text);
}

// Here the form outlives the view, as it was made outside it. The inner block ends the view, which
// must stop listening then, or the next caption change would be reported to an object that is
// gone.
TEST(HeadlessView, DrivesAFormThatTheWindowOwns) {
  Form form(MainFormControls());
  int clicks = 0;
  form.control("BtnPlan").setHandler(ControlEvent::Click, [&](Control&) { ++clicks; });
  {
    HeadlessView user(form);
    ASSERT_TRUE(user.click("BtnPlan"));
    form.control("RevNum").setCaption("2");
    EXPECT_EQ(user.changes().size(), 1u);
  }
  form.control("RevNum").setCaption("3");  // the view has let go of the form
  EXPECT_EQ(clicks, 1);
}

// The value depends on the kind of control: a tick as true or false, a time with its seconds, the
// chosen entry of a list, the caption of a button or tab. The map of all values must agree with
// the single lookup.
TEST(HeadlessView, ValuesAsAReportShowsThem) {
  HeadlessView view;
  const std::pair<const char*, const char*> cases[] = {
      {"CkStart", "true"},
      {"ckAutoShutDown", "false"},
      {"EdtShutTime", "15:38:00"},
      {"GlobalFile", "<文件名>"},
      {"RevNum", "0"},
      {"BtnPlan", "开始自动接收"},
      {"TabSoftSetting", "软件设置"},
  };
  auto all = view.values();
  for (const auto& [name, value] : cases) {
    EXPECT_EQ(view.value(name), value) << name;
    EXPECT_EQ(all[name], value) << name;
  }
}

}  // namespace
}  // namespace fetchora::shell
