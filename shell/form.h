// The main window as the logic sees it: named controls in creation order,
// their state and their events. Views create the real controls from the
// same table, follow the changes the logic makes and report the user's
// actions through the user* calls, which raise the controls' events.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/form_control.h"

namespace fetchora::shell {

// Receives every change of a control's state, from the logic or the user.
class IFormView {
 public:
  virtual ~IFormView() = default;
  virtual void controlChanged(Control& control, ControlProperty what) = 0;
};

class Form {
 public:
  // Creates the controls of the table in its order. The first row is the
  // form itself; every other row names a parent created before it. Throws
  // std::invalid_argument for a table that breaks these rules.
  explicit Form(const std::vector<ControlSpec>& table);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Control& root() { return *controls_.front(); }
  // By name, ASCII letter case ignored; throws std::out_of_range.
  Control& control(const std::string& name);
  Control* find(const std::string& name);
  // Every control in creation order, the form itself first.
  const std::vector<Control*>& controls() const { return order_; }
  std::vector<Control*> children(const Control& parent) const;

  void addView(IFormView* view);
  void removeView(IFormView* view);
  void notify(Control& control, ControlProperty what);

  Control* focused() { return focused_; }

  // --- what the user did ---------------------------------------------------
  // Each returns false and does nothing when the control (or a parent) is
  // disabled, or the action does not fit the control.
  // A click: check boxes and check groups toggle; a tab becomes the active
  // page; others raise Click.
  bool userClick(Control& control);
  // A check box or group set to a state (raises Click when it changes).
  bool userSetChecked(Control& control, bool checked);
  // A list entry chosen: Change, then Click.
  bool userSelect(Control& control, int index);
  // An edit's or memo's text replaced (pasted): Change. Not when read-only.
  // A time picker takes "hh:mm[:ss]" (24-hour).
  bool userEditText(Control& control, const std::string& text);
  // One typed character (UTF-8; "\b" is backspace), after the key handler
  // and the length limit: Change when the text changed.
  bool userTypeKey(Control& control, const std::string& key);
  bool userDoubleClick(Control& control);
  // Focus moves to the control: Exit on the one that had it, then Enter.
  bool userEnter(Control& control);

  // A page control's active tab (its entries are the names of its tabs).
  void showPage(Control& tab);

 private:
  void add(const ControlSpec& setup);
  bool userSetTime(Control& control, const std::string& text);

  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> order_;
  std::unordered_map<std::string, Control*> byName_;
  std::vector<IFormView*> views_;
  Control* focused_ = nullptr;
};

}  // namespace fetchora::shell
