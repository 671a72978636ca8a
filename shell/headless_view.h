// The main window without a screen: the form created from the control
// table, driven by name by the tests and the simulated user, and read back
// as text for reports.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/form.h"

namespace fetchora::shell {

class HeadlessView : public IFormView {
 public:
  struct Change {
    std::string control;
    ControlProperty what;
  };

  // A form of its own, made from the main window's table or another one.
  HeadlessView();
  explicit HeadlessView(const std::vector<ControlSpec>& table);
  // Serves a form that the window already has; the form must outlive it.
  explicit HeadlessView(Form& form);
  ~HeadlessView() override;
  HeadlessView(const HeadlessView&) = delete;
  HeadlessView& operator=(const HeadlessView&) = delete;

  Form& form() { return form_; }
  Control& operator[](const std::string& name) { return form_.control(name); }

  // What the user does, by control name (std::out_of_range for an unknown
  // one). False when the control does not take it: disabled, read-only or
  // of another kind.
  bool click(const std::string& name);
  bool doubleClick(const std::string& name);
  bool setChecked(const std::string& name, bool checked);
  bool select(const std::string& name, int index);
  // The entry with exactly that text.
  bool selectText(const std::string& name, const std::string& entry);
  // Replaces an edit's text at once, as a paste does.
  bool setText(const std::string& name, const std::string& text);
  // Types character by character through the key handler ("\b" erases).
  bool type(const std::string& name, const std::string& text);
  bool focus(const std::string& name);

  // A control's value as a report shows it: the text of edits and lists,
  // "true"/"false" for check boxes, "hh:mm:ss" for time pickers, the
  // caption of everything else.
  std::string value(const std::string& name);
  std::map<std::string, std::string> values();

  // Every change of state since creation, in order.
  const std::vector<Change>& changes() const { return changes_; }
  void controlChanged(Control& control, ControlProperty what) override;

 private:
  std::unique_ptr<Form> owned_;
  Form& form_;
  std::vector<Change> changes_;
};

}  // namespace fetchora::shell
