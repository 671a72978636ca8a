/*
 * Keeps the state of one control and reports its changes to the owning form through changed().
 * Most setters drop a value equal to the stored one, store a new one and only then notify, so
 * whoever is told can already read the new state. Some setters reach further: an action passes its
 * caption on, a list keeps index and text in step, and a check group switches its children. Event
 * handlers are separate from these notifications and run through fire().
 */
#include "shell/form_control.h"

#include "core/text.h"
#include "shell/form.h"

namespace fetchora::shell {

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Form:
      return "form";
    case ControlKind::Panel:
      return "panel";
    case ControlKind::PageControl:
      return "page control";
    case ControlKind::TabSheet:
      return "tab";
    case ControlKind::Label:
      return "label";
    case ControlKind::Link:
      return "link";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::FolderEdit:
      return "folder edit";
    case ControlKind::PlainEdit:
      return "plain edit";
    case ControlKind::Memo:
      return "memo";
    case ControlKind::CheckBox:
      return "check box";
    case ControlKind::ComboBox:
      return "combo box";
    case ControlKind::CheckGroup:
      return "check group";
    case ControlKind::TimePicker:
      return "time picker";
    case ControlKind::Button:
      return "button";
    case ControlKind::Image:
      return "image";
    case ControlKind::Browser:
      return "browser";
    case ControlKind::Grid:
      return "grid";
    case ControlKind::Action:
      return "action";
    case ControlKind::PopupMenu:
      return "popup menu";
    case ControlKind::MenuItem:
      return "menu item";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "control";
}

// A combo box created with an index takes its text from that entry, overriding the text in the
// spec; at() throws if the index lies past the items. Nothing is notified here.
Control::Control(Form& form, ControlSpec setup) : form_(form), s_(std::move(setup)) {
  if (s_.kind == ControlKind::ComboBox && s_.itemIndex >= 0) s_.text = s_.items.at(s_.itemIndex);
}

Control* Control::parent() {
  return s_.parent.empty() ? nullptr : form_.find(s_.parent);
}

// Climbs by parent name until a control without a parent. An enabled box inside a disabled group
// gives false here although its own enabled() is true.
bool Control::enabledInTree() {
  for (Control* c = this; c; c = c->parent()) {
    if (!c->enabled()) return false;
  }
  return true;
}

// Splits the text at its breaks: "a\r\n\r\nb\r\n" gives "a", "" and "b". Inner empty lines count,
// while the final break adds none.
std::vector<std::string> Control::lines() const {
  std::vector<std::string> out;
  std::string line;
  const std::string& t = s_.text;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' || t[i] == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise count as a second break and add an
      // empty line.
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      out.push_back(std::move(line));
      // A moved-from string has no guaranteed content, so it is emptied before the next line is
      // collected.
      line.clear();
    } else {
      line += t[i];
    }
  }
  if (!line.empty()) out.push_back(std::move(line));
  return out;
}

void Control::changed(ControlProperty what) {
  form_.notify(*this, what);
}

void Control::setTag(int tag) {
  if (tag == s_.tag) return;
  s_.tag = tag;
  changed(ControlProperty::Tag);
}

void Control::setCaption(const std::string& caption) {
  if (caption != s_.caption) {
    s_.caption = caption;
    changed(ControlProperty::Caption);
  }
  // An action goes on even when its own caption was already equal, so a bound control whose
  // caption was set separately gets the shared one back.
  if (s_.kind != ControlKind::Action) return;
  for (Control* c : form_.controls()) {
    if (c != this && core::SameText(c->action(), s_.name)) c->setCaption(caption);
  }
}

// Sets index and text without notifying; setText compares and reports. The first match wins even
// over a later exact one: "10" in {"100", "10"} chooses "100". Without a match the text stays as
// given, with index -1.
void Control::chooseByPrefix(const std::string& text) {
  const std::string wanted = core::LowerAscii(text);
  for (std::size_t i = 0; !wanted.empty() && i < s_.items.size(); ++i) {
    if (core::LowerAscii(s_.items[i]).starts_with(wanted)) {
      s_.itemIndex = static_cast<int>(i);
      s_.text = s_.items[i];
      return;
    }
  }
  s_.itemIndex = -1;
  s_.text = text;
}

void Control::setText(const std::string& text) {
  const int oldIndex = s_.itemIndex;
  const std::string oldText = s_.text;
  if (s_.kind == ControlKind::ComboBox) {
    chooseByPrefix(text);
  } else {
    s_.text = text;
  }
  // Both fields are final before either notification, so a view told about the text never reads a
  // stale index.
  if (s_.text != oldText) changed(ControlProperty::Text);
  if (s_.itemIndex != oldIndex) changed(ControlProperty::ItemIndex);
}

void Control::setHint(const std::string& hint) {
  if (hint == s_.hint) return;
  s_.hint = hint;
  changed(ControlProperty::Hint);
}

void Control::setShowHint(bool show) {
  if (show == showHint_) return;
  showHint_ = show;
  changed(ControlProperty::ShowHint);
}

// Notifies even for equal items. An index past the new end is reset: index 3 with two entries left
// becomes -1.
void Control::setItems(std::vector<std::string> items) {
  s_.items = std::move(items);
  changed(ControlProperty::Items);
  if (s_.itemIndex >= static_cast<int>(s_.items.size())) setItemIndex(-1);
}

void Control::setItemIndex(int index) {
  // The size is cast to int because comparing -1 with an unsigned size would turn it into a huge
  // number. The limit holds for every kind, so a page control also needs an item for each page it
  // can activate.
  if (index == s_.itemIndex || index < -1 || index >= static_cast<int>(s_.items.size())) return;
  s_.itemIndex = index;
  const std::string oldText = s_.text;
  if (s_.kind == ControlKind::ComboBox) s_.text = index < 0 ? std::string() : s_.items[index];
  changed(ControlProperty::ItemIndex);
  if (s_.text != oldText) changed(ControlProperty::Text);
}

// Setting the state from code runs the click handler just as a user's click does, so callers that
// only restore a value must detach the handler first. The handler comes last and finds the
// children of a group already switched.
void Control::setChecked(bool checked) {
  if (checked == s_.checked) return;
  s_.checked = checked;
  changed(ControlProperty::Checked);
  if (s_.kind == ControlKind::CheckGroup) {
    for (Control* child : form_.children(*this)) child->setEnabled(checked);
  }
  if (s_.kind == ControlKind::CheckBox || s_.kind == ControlKind::CheckGroup) fire(ControlEvent::Click);
}

void Control::setEnabled(bool enabled) {
  if (enabled == s_.enabled) return;
  s_.enabled = enabled;
  changed(ControlProperty::Enabled);
}

void Control::setReadOnly(bool readOnly) {
  if (readOnly == s_.readOnly) return;
  s_.readOnly = readOnly;
  changed(ControlProperty::ReadOnly);
}

void Control::setVisible(bool visible) {
  if (visible == s_.visible) return;
  s_.visible = visible;
  changed(ControlProperty::Visible);
}

void Control::setTimeOfDay(int seconds) {
  // The remainder of a negative number is negative in C++, hence the second step: -60 gives 86340
  // (23:59), and 90000 wraps to 3600 (01:00).
  const int normal = ((seconds % 86400) + 86400) % 86400;
  if (normal == s_.timeOfDay) return;
  s_.timeOfDay = normal;
  changed(ControlProperty::Time);
}

void Control::setBounds(const Bounds& bounds) {
  if (bounds == s_.bounds) return;
  s_.bounds = bounds;
  changed(ControlProperty::Bounds);
}

void Control::setFont(const Font& font) {
  if (font == s_.font) return;
  s_.font = font;
  changed(ControlProperty::Font);
}

void Control::setImageIndex(int index) {
  if (index == s_.imageIndex) return;
  s_.imageIndex = index;
  changed(ControlProperty::ImageIndex);
}

void Control::setCaret(int position) {
  // Measured in UTF-16 units, not in the bytes of the stored UTF-8. Any position out of range goes
  // to the end: in "abc" both -5 and 10 give 3.
  const int length = static_cast<int>(core::Utf8ToUtf16(s_.text).size());
  const int clamped = position < 0 || position > length ? length : position;
  if (clamped == caret_) return;
  caret_ = clamped;
  changed(ControlProperty::Caret);
}

// No order is stored here, so every call notifies.
void Control::bringToFront() {
  changed(ControlProperty::ZOrder);
}

void Control::setHandler(ControlEvent event, Handler handler) {
  if (handler) {
    handlers_[event] = std::move(handler);
  } else {
    // Erasing keeps hasHandler() truthful and keeps fire() from calling an empty function, which
    // would throw.
    handlers_.erase(event);
  }
}

void Control::fire(ControlEvent event) {
  auto it = handlers_.find(event);
  if (it == handlers_.end()) return;
  Handler handler = it->second;  // the handler may replace itself
  handler(*this);
}

std::string Control::filterKey(std::string key) {
  if (keyHandler_) keyHandler_(*this, key);
  return key;
}

}  // namespace fetchora::shell
