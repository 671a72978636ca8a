// One named control of an abstract form: its kind, tag, texts, state and
// layout, and the handlers of its events. The form owns its controls; views
// render them and report what the user did.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fetchora::shell {

class Form;

// Tag of a display-only control: no setting, never locked during a task.
inline constexpr int kDisplayOnlyTag = 999;

enum class ControlKind {
  Form,         // the window itself
  Panel,        // a plain container
  PageControl,  // tabs; its item index is the active page
  TabSheet,
  Label,
  Link,        // a label that opens an address
  Edit,        // one-line edit of the skinned kit
  FolderEdit,  // one-line edit with a folder button; counts as an Edit
  PlainEdit,   // one-line edit outside the kit
  Memo,        // multi-line editor; lines separated by CR LF
  CheckBox,
  ComboBox,    // drop-down list without typing
  CheckGroup,  // group box with a check box in its caption
  TimePicker,  // time of day only
  Button,
  Image,
  Browser,
  Grid,
  Action,  // caption shared by the controls bound to it
  PopupMenu,
  MenuItem,
};

const char* KindName(ControlKind kind);

struct Bounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The sides of its parent a control keeps its distance to when the parent
// is laid out at another size: left and right both stretch it sideways,
// right alone moves it with the right edge, neither keeps it centred; the
// same for top and bottom.
struct Anchors {
  bool Left = true;
  bool Top = true;
  bool Right = false;
  bool Bottom = false;
};

// 0xRRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) {
  return static_cast<Rgb>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}

// Empty name, 0 size and no colour mean "as the parent has it".
struct Font {
  std::string Name;
  int SizePx = 0;
  std::optional<Rgb> Color;
  bool Bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class ControlEvent { Click, DblClick, Change, Enter, Exit };

// What changed, so that a view can refresh the real control.
enum class ControlProperty {
  Caption,
  Text,
  Hint,
  ShowHint,
  Items,
  ItemIndex,
  Checked,
  Enabled,
  ReadOnly,
  Visible,
  Time,
  Bounds,
  Font,
  Tag,
  ZOrder,
  ImageIndex,
  Caret,
};

// Everything a control is created with; the declarative table is a list of
// these in creation order.
struct ControlSpec {
  ControlKind kind = ControlKind::Label;
  std::string name;
  std::string parent;  // empty for the form itself
  int tag = 0;
  std::string caption;
  std::string text;  // edits, memos and lists; lines joined by CR LF
  std::string hint;  // lines joined by CR LF
  std::vector<std::string> items;
  int itemIndex = -1;
  bool checked = false;
  bool enabled = true;
  bool readOnly = false;
  bool visible = true;
  int timeOfDay = 0;     // time pickers: seconds since midnight
  int maxLength = 0;     // edits: 0 = unlimited (UTF-16 code units)
  std::string action;    // the action whose caption the control shows
  std::string shortcut;  // actions: e.g. "Shift+F9"
  Bounds bounds;
  Anchors anchors;
  Font font;
  std::optional<Rgb> color;  // background
  int imageIndex = -1;
};

class Control {
 public:
  using Handler = std::function<void(Control& sender)>;
  // Key press: the typed character (UTF-8); set it empty to drop it.
  using KeyHandler = std::function<void(Control& sender, std::string& key)>;

  Control(Form& form, ControlSpec setup);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form() { return form_; }
  ControlKind kind() const { return s_.kind; }
  const std::string& name() const { return s_.name; }
  const std::string& parentName() const { return s_.parent; }
  Control* parent();
  int tag() const { return s_.tag; }
  const std::string& caption() const { return s_.caption; }
  const std::string& text() const { return s_.text; }
  const std::string& hint() const { return s_.hint; }
  bool showHint() const { return showHint_; }
  const std::vector<std::string>& items() const { return s_.items; }
  int itemIndex() const { return s_.itemIndex; }
  bool checked() const { return s_.checked; }
  bool enabled() const { return s_.enabled; }
  bool readOnly() const { return s_.readOnly; }
  bool visible() const { return s_.visible; }
  int timeOfDay() const { return s_.timeOfDay; }
  int maxLength() const { return s_.maxLength; }
  const std::string& action() const { return s_.action; }
  const std::string& shortcut() const { return s_.shortcut; }
  const Bounds& bounds() const { return s_.bounds; }
  const Anchors& anchors() const { return s_.anchors; }
  const Font& font() const { return s_.font; }
  const std::optional<Rgb>& color() const { return s_.color; }
  int imageIndex() const { return s_.imageIndex; }
  // Edits and memos: the caret, in UTF-16 code units from the start.
  int caret() const { return caret_; }
  // A memo's or edit's lines (CR LF, CR or LF breaks); no last empty line.
  std::vector<std::string> lines() const;
  // Enabled, and so is every parent.
  bool enabledInTree();

  void setTag(int tag);
  // On an action also the caption of every control bound to it.
  void setCaption(const std::string& caption);
  // A list chooses the first entry that begins with the text (ASCII case
  // ignored; an empty text chooses none) and then shows that entry.
  void setText(const std::string& text);
  void setHint(const std::string& hint);
  void setShowHint(bool show);
  void setItems(std::vector<std::string> items);
  // A list shows the chosen entry; -1 chooses none and empties the text.
  // An index outside the entries changes nothing.
  void setItemIndex(int index);
  // A check box runs its click handler when the state changes; a check
  // group also enables or disables its children.
  void setChecked(bool checked);
  void setEnabled(bool enabled);
  void setReadOnly(bool readOnly);
  void setVisible(bool visible);
  void setTimeOfDay(int seconds);
  void setBounds(const Bounds& bounds);
  void setFont(const Font& font);
  void setImageIndex(int index);
  // Clamped to the text; -1 puts the caret after the last character.
  void setCaret(int position);
  void bringToFront();

  // One handler per event, as assigned last; an empty one removes it.
  void setHandler(ControlEvent event, Handler handler);
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
  bool hasHandler(ControlEvent event) const { return handlers_.count(event) != 0; }
  // Runs the handler of the event, if any.
  void fire(ControlEvent event);
  // Runs the key handler; the key as it stands afterwards.
  std::string filterKey(std::string key);

 private:
  void changed(ControlProperty what);
  void chooseByPrefix(const std::string& text);

  Form& form_;
  ControlSpec s_;
  bool showHint_ = true;
  int caret_ = 0;
  std::map<ControlEvent, Handler> handlers_;
  KeyHandler keyHandler_;
};

}  // namespace fetchora::shell
