/*
 * Drives a form by control name and reads it back as text, with no window of its own. Each user
 * action looks up its control and goes through one of the form's user methods, which decides
 * whether the action is taken; that answer is passed back. The view registers with the form when
 * constructed and leaves it when destroyed, and the changes reported in between pile up in
 * changes_.
 */
#include "shell/headless_view.h"

#include <cstdio>

#include "shell/control_table.h"

namespace fetchora::shell {

namespace {

// The UTF-8 characters of a text, one by one.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (unsigned char c : text) {
    // A byte 10xxxxxx continues the character before it, so "é" (C3 A9) stays one entry. At the
    // very start of the text there is nothing to continue, and the byte opens an entry.
    if ((c & 0xC0) == 0x80 && !out.empty()) {
      out.back() += static_cast<char>(c);
    } else {
      out.emplace_back(1, static_cast<char>(c));
    }
  }
  return out;
}

std::string clockText(int seconds) {
  char buf[16];
  // 3725 seconds give "01:02:05": 3725 / 3600 = 1, 3725 / 60 % 60 = 62 % 60 = 2, 3725 % 60 = 5.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

}  // namespace

HeadlessView::HeadlessView() : HeadlessView(MainFormControls()) {}

// owned_ is declared before form_, so the form already exists when the reference is bound to it.
HeadlessView::HeadlessView(const std::vector<ControlSpec>& table)
    : owned_(std::make_unique<Form>(table)), form_(*owned_) {
  form_.addView(this);
}

HeadlessView::HeadlessView(Form& form) : form_(form) {
  form_.addView(this);
}

HeadlessView::~HeadlessView() {
  form_.removeView(this);
}

void HeadlessView::controlChanged(Control& control, ControlProperty what) {
  changes_.push_back({control.name(), what});
}

bool HeadlessView::click(const std::string& name) {
  return form_.userClick(form_.control(name));
}

bool HeadlessView::doubleClick(const std::string& name) {
  return form_.userDoubleClick(form_.control(name));
}

bool HeadlessView::setChecked(const std::string& name, bool checked) {
  return form_.userSetChecked(form_.control(name), checked);
}

bool HeadlessView::select(const std::string& name, int index) {
  return form_.userSelect(form_.control(name), index);
}

bool HeadlessView::selectText(const std::string& name, const std::string& entry) {
  Control& c = form_.control(name);
  const auto& items = c.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // With duplicate entries the first one is selected.
    if (items[i] == entry) return form_.userSelect(c, static_cast<int>(i));
  }
  return false;
}

bool HeadlessView::setText(const std::string& name, const std::string& text) {
  return form_.userEditText(form_.control(name), text);
}

bool HeadlessView::type(const std::string& name, const std::string& text) {
  Control& c = form_.control(name);
  for (const std::string& key : characters(text)) {
    // The first refused key ends the typing; the keys before it have already gone to the form. An
    // empty text counts as typed.
    if (!form_.userTypeKey(c, key)) return false;
  }
  return true;
}

bool HeadlessView::focus(const std::string& name) {
  return form_.userEnter(form_.control(name));
}

std::string HeadlessView::value(const std::string& name) {
  Control& c = form_.control(name);
  switch (c.kind()) {
    case ControlKind::Edit:
    case ControlKind::FolderEdit:
    case ControlKind::PlainEdit:
    case ControlKind::Memo:
    case ControlKind::ComboBox:
      return c.text();
    case ControlKind::CheckBox:
    case ControlKind::CheckGroup:
      return c.checked() ? "true" : "false";
    case ControlKind::TimePicker:
      return clockText(c.timeOfDay());
    default:
      return c.caption();
  }
}

std::map<std::string, std::string> HeadlessView::values() {
  std::map<std::string, std::string> out;
  for (Control* c : form_.controls()) out[c->name()] = value(c->name());
  return out;
}

}  // namespace fetchora::shell
