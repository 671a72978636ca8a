/*
 * Expands the message editor being worked on and collapses it again, using the editor's tag to
 * find the check box of its row. The handlers keep no state of their own: the collapsed position
 * is worked out from the check box each time. They capture the form by reference, so the form must
 * outlive them.
 */
#include "shell/message_editors.h"

#include <array>

namespace fetchora::shell {

namespace {

// Check boxes by the editors' tags.
constexpr std::array<const char*, 3> kBoxes = {"CkStart", "ckEnd", "ckFail"};
constexpr std::array<const char*, 3> kEditors = {"EdtSatrtMsg", "EdtEndMsg", "EdtFailMsg"};
constexpr int kExpandedTop = 25;
constexpr int kExpandedHeight = 121;
constexpr int kCollapsedHeight = 36;
constexpr int kAboveBox = 11;

// Returns null for a tag outside 0 to 2 or a box the form lacks; the callers then resize the
// editor and leave out the box's styling.
Control* boxOf(Form& form, const Control& editor) {
  const int tag = editor.tag();
  if (tag < 0 || tag >= static_cast<int>(kBoxes.size())) return nullptr;
  return form.find(kBoxes[static_cast<std::size_t>(tag)]);
}

}  // namespace

void EdtSatrtMsgEnter(Form& form, Control& editor) {
  Bounds b = editor.bounds();
  b.Top = kExpandedTop;
  b.Height = kExpandedHeight;
  editor.setBounds(b);
  editor.bringToFront();
  editor.setCaret(-1);
  if (Control* box = boxOf(form, editor)) {
    Font f = box->font();
    f.Color = MakeRgb(255, 0, 0);
    f.Bold = true;
    box->setFont(f);
  }
}

void EdtSatrtMsgExit(Form& form, Control& sender) {
  Control* editor = &sender;
  if (sender.kind() != ControlKind::Memo) {
    editor = form.focused();
    if (!editor || editor->kind() != ControlKind::Memo) return;
  }
  Bounds b = editor->bounds();
  b.Height = kCollapsedHeight;
  Control* box = boxOf(form, *editor);
  if (box) {
    Font f = box->font();
    f.Color.reset();
    f.Bold = false;
    box->setFont(f);
    // The row follows from the box: a box at Top 120 puts its editor at 109. Without a box the
    // editor keeps its current Top.
    b.Top = box->bounds().Top - kAboveBox;
  }
  editor->setBounds(b);
}

void AttachMessageEditors(Form& form) {
  for (const char* name : kEditors) {
    Control* editor = form.find(name);
    if (!editor) continue;
    editor->setHandler(ControlEvent::Click, [&form](Control& sender) { EdtSatrtMsgEnter(form, sender); });
    editor->setHandler(ControlEvent::Exit, [&form](Control& sender) { EdtSatrtMsgExit(form, sender); });
  }
  if (Control* tab = form.find("TabMsg"))
    tab->setHandler(ControlEvent::Click, [&form](Control& sender) { EdtSatrtMsgExit(form, sender); });
}

}  // namespace fetchora::shell
