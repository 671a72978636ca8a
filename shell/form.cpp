/*
 * Keeps the window's controls and turns what the user did into state changes and events. Views
 * call the user* methods; these first check that the control is enabled and of a fitting kind,
 * then change it and raise its events. notify passes a change on to the registered views.
 */
#include "shell/form.h"

#include <algorithm>
#include <stdexcept>

#include "core/settings_time.h"
#include "core/text.h"

namespace fetchora::shell {

namespace {

bool isToggle(ControlKind kind) {
  return kind == ControlKind::CheckBox || kind == ControlKind::CheckGroup;
}

bool isTextEdit(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::FolderEdit || kind == ControlKind::PlainEdit ||
         kind == ControlKind::Memo;
}

// Drops the last UTF-8 character.
void eraseLastCharacter(std::string& text) {
  // Removes bytes from the end up to and including the first one that is not a continuation byte
  // (10xxxxxx). For "宋", E5 AE 8B, that drops 8B, AE and then E5.
  while (!text.empty()) {
    const bool continuation = (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
    text.pop_back();
    if (!continuation) break;
  }
}

}  // namespace

Form::Form(const std::vector<ControlSpec>& table) {
  if (table.empty() || table.front().kind != ControlKind::Form || !table.front().parent.empty()) {
    throw std::invalid_argument("the control table must begin with the form");
  }
  for (const ControlSpec& setup : table) add(setup);
}

void Form::add(const ControlSpec& setup) {
  const std::string key = core::LowerAscii(setup.name);
  // The key is in lower case, so two names that differ only in ASCII case count as the same name
  // and are refused.
  if (setup.name.empty() || byName_.count(key)) {
    throw std::invalid_argument("control name missing or used twice: " + setup.name);
  }
  // Only the first control, the form, is let in without a known parent.
  if (!controls_.empty() && !find(setup.parent)) {
    throw std::invalid_argument("control " + setup.name + " comes before its parent " + setup.parent);
  }
  // Each control has its own allocation, so the pointers in order_ and byName_ stay valid while
  // controls_ grows.
  controls_.push_back(std::make_unique<Control>(*this, setup));
  order_.push_back(controls_.back().get());
  byName_.emplace(key, controls_.back().get());
}

Control* Form::find(const std::string& name) {
  auto it = byName_.find(core::LowerAscii(name));
  return it == byName_.end() ? nullptr : it->second;
}

Control& Form::control(const std::string& name) {
  Control* c = find(name);
  if (!c) throw std::out_of_range("no control named " + name);
  return *c;
}

std::vector<Control*> Form::children(const Control& parent) const {
  std::vector<Control*> out;
  for (Control* c : order_) {
    if (c != &parent && core::SameText(c->parentName(), parent.name())) out.push_back(c);
  }
  return out;
}

// The form does not own its views; a view must be removed before it is destroyed.
void Form::addView(IFormView* view) {
  views_.push_back(view);
}

void Form::removeView(IFormView* view) {
  std::erase(views_, view);
}

void Form::notify(Control& control, ControlProperty what) {
  // A view must not add or remove views from within controlChanged, since that would invalidate
  // this loop's iterators.
  for (IFormView* view : views_) view->controlChanged(control, what);
}

bool Form::userClick(Control& control) {
  if (!control.enabledInTree()) return false;
  if (isToggle(control.kind())) {
    control.setChecked(!control.checked());
  } else if (control.kind() == ControlKind::TabSheet) {
    // The page changes first, so Click handlers already find the new tab active.
    showPage(control);
    control.fire(ControlEvent::Click);
  } else {
    control.fire(ControlEvent::Click);
  }
  return true;
}

void Form::showPage(Control& tab) {
  Control* pages = tab.parent();
  if (!pages || pages->kind() != ControlKind::PageControl) return;
  const auto& names = pages->items();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (core::SameText(names[i], tab.name())) pages->setItemIndex(static_cast<int>(i));
  }
}

bool Form::userSetChecked(Control& control, bool checked) {
  if (!isToggle(control.kind()) || !control.enabledInTree()) return false;
  control.setChecked(checked);
  return true;
}

bool Form::userSelect(Control& control, int index) {
  if (control.kind() != ControlKind::ComboBox || !control.enabledInTree()) return false;
  // The index is checked before anything changes. Choosing the current entry again still raises
  // both events.
  if (index < 0 || index >= static_cast<int>(control.items().size())) return false;
  control.setItemIndex(index);
  control.fire(ControlEvent::Change);
  control.fire(ControlEvent::Click);
  return true;
}

bool Form::userEditText(Control& control, const std::string& text) {
  if (control.kind() == ControlKind::TimePicker) return userSetTime(control, text);
  if (!isTextEdit(control.kind()) || control.readOnly() || !control.enabledInTree()) return false;
  if (text == control.text()) return true;
  control.setText(text);
  control.fire(ControlEvent::Change);
  return true;
}

bool Form::userSetTime(Control& control, const std::string& text) {
  auto time = core::ParseTimeOfDay(text, "H:mm:ss");
  if (!time || !control.enabledInTree()) return false;
  // An unchanged time counts as handled but raises no Change.
  if (*time == control.timeOfDay()) return true;
  control.setTimeOfDay(*time);
  control.fire(ControlEvent::Change);
  return true;
}

bool Form::userTypeKey(Control& control, const std::string& key) {
  if (!isTextEdit(control.kind()) || control.readOnly() || !control.enabledInTree()) return false;
  const std::string kept = control.filterKey(key);
  // True means that the key was dealt with, not that the text changed: a key the filter drops ends
  // here.
  if (kept.empty()) return true;
  std::string text = control.text();
  if (kept == "\b") {
    eraseLastCharacter(text);
  } else {
    const std::size_t limit = static_cast<std::size_t>(control.maxLength());
    // The limit counts UTF-16 units, and 0 means none. With a limit of 2, "6" accepts "0", but
    // "60" swallows a further digit.
    if (limit && core::Utf8ToUtf16(text + kept).size() > limit) return true;
    text += kept;
  }
  if (text == control.text()) return true;
  control.setText(text);
  control.fire(ControlEvent::Change);
  return true;
}

bool Form::userDoubleClick(Control& control) {
  if (!control.enabledInTree()) return false;
  control.fire(ControlEvent::DblClick);
  return true;
}

bool Form::userEnter(Control& control) {
  if (!control.enabledInTree()) return false;
  if (focused_ == &control) return true;
  Control* previous = focused_;
  // Focus moves before the events, so an Exit handler already sees the new control in focused().
  focused_ = &control;
  if (previous) previous->fire(ControlEvent::Exit);
  control.fire(ControlEvent::Enter);
  return true;
}

}  // namespace fetchora::shell
