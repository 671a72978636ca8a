// The message editors grow over the others while edited and go back to
// their rows afterwards, with their check box marked meanwhile.
#include "shell/message_editors.h"

#include <gtest/gtest.h>

#include "shell/headless_view.h"

namespace fetchora::shell {
namespace {

// Pairs a message editor with the check box whose font is marked while that editor is expanded.
struct EditorRow {
  const char* editor;
  const char* box;
};
// These strings are lookup keys for view[...], so they have to match the form's control names
// letter for letter, odd spellings included.
constexpr EditorRow kRows[] = {{"EdtSatrtMsg", "CkStart"}, {"EdtEndMsg", "ckEnd"}, {"EdtFailMsg", "ckFail"}};

class MessageEditors : public testing::Test {
 protected:
  MessageEditors() {
    AttachMessageEditors(view.form());
    for (const EditorRow& r : kRows) view[r.editor].setEnabled(true);
  }
  HeadlessView view;
};

TEST_F(MessageEditors, ClickExpandsAtTheTopRowAndExitPutsBackElevenAboveTheBox) {
  for (const EditorRow& r : kRows) {
    Control& editor = view[r.editor];
    Control& box = view[r.box];
    const Bounds before = editor.bounds();
    ASSERT_TRUE(view.focus(r.editor));
    ASSERT_TRUE(view.click(r.editor)) << r.editor;
    EXPECT_EQ(editor.bounds().Top, 25) << r.editor;
    EXPECT_EQ(editor.bounds().Height, 121) << r.editor;
    EXPECT_EQ(box.font().Color, MakeRgb(255, 0, 0)) << r.box;
    EXPECT_TRUE(box.font().Bold) << r.box;
    const auto& changes = view.changes();
    // The whole change log is searched because raising the editor need not be the last change
    // recorded. Filtering by name keeps the editors handled earlier in the loop from satisfying
    // the check.
    const bool raised = std::any_of(changes.begin(), changes.end(), [&](const HeadlessView::Change& c) {
      return c.control == r.editor && c.what == ControlProperty::ZOrder;
    });
    EXPECT_TRUE(raised) << r.editor;

    // Focus moves on: the editor's exit.
    ASSERT_TRUE(view.focus("ckLeave"));
    EXPECT_EQ(editor.bounds(), before) << r.editor;
    // With the collapsed EdtFailMsg at Top 125, as a later test expects, its box sits at 136.
    EXPECT_EQ(editor.bounds().Top, box.bounds().Top - 11) << r.editor;
    EXPECT_FALSE(box.font().Color.has_value()) << r.box;
    EXPECT_FALSE(box.font().Bold) << r.box;
  }
}

TEST_F(MessageEditors, EveryClickPutsTheCaretAfterTheLastCharacter) {
  Control& editor = view["EdtEndMsg"];
  editor.setText("ab\r\n中文");
  for (int i = 0; i < 2; ++i) {
    // Moving the caret away before each click shows that the second click, on an editor already
    // expanded, places it again. The text counts a, b, CR, LF and two Chinese characters, which
    // makes 6; its UTF-8 bytes would be 10.
    editor.setCaret(1);
    ASSERT_TRUE(view.click("EdtEndMsg"));
    EXPECT_EQ(editor.caret(), 6);  // UTF-16 code units
  }
}

TEST_F(MessageEditors, AClickOnTheTabCollapsesOnlyAFocusedEditor) {
  ASSERT_TRUE(view.focus("EdtFailMsg"));
  ASSERT_TRUE(view.click("EdtFailMsg"));
  ASSERT_TRUE(view.click("TabMsg"));
  EXPECT_EQ(view["EdtFailMsg"].bounds().Height, 36);
  EXPECT_EQ(view["EdtFailMsg"].bounds().Top, 125);

  // With a check box focused the tab's click leaves the editors alone.
  ASSERT_TRUE(view.click("EdtFailMsg"));
  ASSERT_TRUE(view.focus("ckFail"));  // exit: collapsed
  // Setting the bounds directly makes the editor tall without a click or focus, a state in which
  // the tab has nothing focused to collapse, so the height must stay 121.
  Bounds expanded = view["EdtEndMsg"].bounds();
  expanded.Height = 121;
  view["EdtEndMsg"].setBounds(expanded);
  ASSERT_TRUE(view.click("TabMsg"));
  EXPECT_EQ(view["EdtEndMsg"].bounds().Height, 121);
}

}  // namespace
}  // namespace fetchora::shell
