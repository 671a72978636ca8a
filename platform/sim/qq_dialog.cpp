/*
 * Simulates a Save-as or folder dialog as one top-level window with child controls that all share
 * this object as their behaviour. Messages to any of them arrive in onMessage, which tells them
 * apart by handle and leads to confirm() or cancel(). The chosen path is read back from the edit
 * window's title at that moment. The flag done_ marks the dialog as finished, whether by
 * confirming, cancelling or outside destruction, so that onGone_ runs once.
 */
#include "platform/sim/qq_dialog.h"

#include "platform/codes.h"
#include "platform/sim/windows_path.h"

namespace fetchora::sim {

namespace wm = platform::wm;

namespace {

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// The file-type filter a Save-as dialog offers for a name.
std::string filterFor(const std::string& name) {
  // "a.doc" gives "DOC 文件(*.doc)"; a name with no dot, or with the dot last, gets the filter for
  // all files.
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return "所有文件(*.*)";
  const std::string ext = name.substr(dot + 1);
  std::string upper = ext;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper + " 文件(*." + ext + ")";
}

}  // namespace

QqDialog::QqDialog(SimWindows& windows, SimFileSystem& files, QqDialogSpec setup,
                   std::function<void(const std::string&)> onConfirm, std::function<void()> onGone)
    : windows_(windows),
      files_(files),
      spec_(std::move(setup)),
      onConfirm_(std::move(onConfirm)),
      onGone_(std::move(onGone)) {}

// shared_from_this() needs the dialog to be owned by a shared_ptr already, so open() can't be
// called on a stack object or from the constructor.
Hwnd QqDialog::child(Hwnd parent, const std::string& cls, const std::string& text, Rect r) {
  SimWindow w;
  w.className = cls;
  w.title = text;
  w.rect = r;
  w.parent = parent;
  w.process = spec_.process;
  w.thread = spec_.thread;
  w.behaviour = shared_from_this();
  return windows_.open(std::move(w), false);
}

Hwnd QqDialog::open() {
  SimWindow w;
  w.className = "#32770";
  w.title = spec_.title;
  w.rect = spec_.rect;
  w.owner = spec_.owner;
  w.process = spec_.process;
  w.thread = spec_.thread;
  w.behaviour = shared_from_this();
  box_ = windows_.open(std::move(w), true);
  const Rect r = spec_.rect;
  // Rows are 24 high and placed by the distance of their top from the dialog's bottom: with the
  // bottom at 400, 100 gives 300 to 324.
  auto row = [&](std::int32_t fromBottom, std::int32_t left, std::int32_t right) {
    return Rect{r.Left + left, r.Bottom - fromBottom, r.Left + right, r.Bottom - fromBottom + 24};
  };
  if (spec_.kind == QqDialogSpec::Kind::SaveAs) {
    if (spec_.folderBox) {
      // Shows just the last part of the start folder: "D:\in\new" reads "new".
      const auto slash = spec_.startFolder.find_last_of('\\');
      const std::string folder =
          slash == std::string::npos ? spec_.startFolder : spec_.startFolder.substr(slash + 1);
      child(box_, "Static", "保存在(&I):", row(130, 20, 100));
      boxes_.push_back(child(box_, "ComboBox", folder, row(130, 110, r.width() - 120)));
    }
    child(box_, "Static", "文件名(&N):", row(100, 20, 100));
    combo_ = child(box_, "ComboBox", spec_.offeredName, row(100, 110, r.width() - 120));
    // The edit is a child of the combo box and repeats its text, so only the combo box joins
    // boxes_ and the name is listed once.
    edit_ = child(combo_, "Edit", spec_.offeredName, row(100, 112, r.width() - 140));
    boxes_.push_back(combo_);
    child(box_, "Static", "保存类型(&T):", row(70, 20, 100));
    boxes_.push_back(child(box_, "ComboBox", filterFor(spec_.offeredName), row(70, 110, r.width() - 120)));
    okButton_ = child(box_, "Button", "保存(&S)", row(100, r.width() - 110, r.width() - 20));
    cancelButton_ = child(box_, "Button", "取消", row(70, r.width() - 110, r.width() - 20));
  } else {
    child(box_, "Static", "请选择文件夹:", row(r.height() - 40, 20, r.width() - 20));
    child(box_, "SysTreeView32", "", Rect{r.Left + 20, r.Top + 70, r.Right - 20, r.Bottom - 110});
    edit_ = child(box_, "Edit", spec_.startFolder, row(100, 20, r.width() - 20));
    boxes_.push_back(edit_);
    child(box_, "Button", "新建文件夹(&M)", row(50, 20, 130));
    okButton_ = child(box_, "Button", "确定", row(50, r.width() - 190, r.width() - 110));
    cancelButton_ = child(box_, "Button", "取消", row(50, r.width() - 100, r.width() - 20));
  }
  return box_;
}

std::optional<std::int64_t> QqDialog::onSetText(Hwnd h, const std::string& text) {
  // Nothing is returned for other windows, and their titles stay untouched here.
  if (h != combo_ && h != edit_) return std::nullopt;
  // The combo box shows what its edit field holds.
  for (Hwnd x : {combo_, edit_})
    if (SimWindow* w = windows_.table().find(x)) w->title = text;
  return 1;
}

std::int64_t QqDialog::onMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t) {
  const bool closeRequest = (message == wm::kKeyDown && wParam == platform::vk::kEscape) ||
                            (message == wm::kSysCommand && (wParam & 0xFFF0) == platform::sc::kClose) ||
                            message == wm::kClose;
  // Counted before ignoresClose is looked at, so refused requests count too, but only those sent
  // to the dialog window itself.
  if (closeRequest && h == box_) ++closeRequests_;
  if (message == wm::kKeyDown && wParam == platform::vk::kReturn) {
    // Enter on the cancel button cancels; on any other window of the dialog it confirms.
    if (h == cancelButton_)
      cancel();
    else
      confirm();
  } else if (message == wm::kKeyDown && wParam == platform::vk::kEscape) {
    if (!spec_.ignoresClose) cancel();
  } else if ((message == wm::kSysCommand && (wParam & 0xFFF0) == platform::sc::kClose) ||
             message == wm::kClose) {
    if (h == box_ && !spec_.ignoresClose) cancel();
  } else if (message == wm::kLButtonUp) {
    if (h == okButton_) confirm();
    if (h == cancelButton_) cancel();
  }
  return 0;
}

void QqDialog::onRealClick(Hwnd h, Point offset) {
  const std::int32_t width = spec_.rect.width();
  // The close box is the top right 40 x 30: at a width of 500, X from 460 to 499 and Y from 0 to
  // 29. ignoresClose is not consulted.
  if (h == box_ && offset.Y >= 0 && offset.Y < 30 && offset.X >= width - 40 && offset.X < width) {
    // Must be read before cancel(), which sets done_.
    closedByClick_ = !done_;
    cancel();
  }
}

void QqDialog::onDestroyed(Hwnd h) {
  // confirm() and cancel() set done_ before they close the window, so a destruction they cause
  // doesn't run onGone_ again.
  if (h != box_ || done_) return;
  done_ = true;
  onGone_();
}

std::optional<std::string> QqDialog::acceptedPath() {
  SimWindow* e = windows_.table().find(edit_);
  std::string text = e ? trimmed(e->title) : std::string();
  if (text.empty()) return std::nullopt;
  // Text that does not parse as a full path is taken as relative: "a.txt" with the start folder
  // "D:\in" becomes "D:\in\a.txt".
  if (!parseWindowsPath(text)) text = spec_.startFolder + "\\" + text;
  auto p = parseWindowsPath(text);
  // A path without components names no file or folder, and this check precedes the use of its
  // parent below.
  if (!p || p->components.empty()) return std::nullopt;
  if (spec_.kind == QqDialogSpec::Kind::SaveAs) {
    // The system dialog refuses a folder that does not exist, and opens a
    // folder instead of saving over it.
    if (!files_.directoryExists(p->parent()->text())) return std::nullopt;
    if (files_.directoryExists(text)) return std::nullopt;
  }
  return text;
}

std::vector<std::string> QqDialog::boxTexts() {
  std::vector<std::string> texts;
  for (Hwnd b : boxes_)
    if (const SimWindow* w = windows_.table().find(b)) texts.push_back(w->title);
  return texts;
}

void QqDialog::confirm() {
  if (done_ || spec_.ignoresEnter) return;
  const auto path = acceptedPath();
  // A refused path leaves the dialog open and done_ unset, so the text can be changed and
  // confirmed again.
  if (!path) return;
  done_ = true;
  // The texts live in the window table, so they are collected before the window closes.
  confirmedTexts_ = boxTexts();
  // Closing may release the windows' references to this object; this one keeps it alive until the
  // callbacks have run.
  auto keep = shared_from_this();
  windows_.close(box_);
  onConfirm_(*path);
  onGone_();
}

void QqDialog::cancel() {
  if (done_) return;
  done_ = true;
  auto keep = shared_from_this();
  windows_.close(box_);
  onGone_();
}

}  // namespace fetchora::sim
