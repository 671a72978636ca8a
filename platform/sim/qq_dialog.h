// QQ's Save-as ("另存为" / "另存新檔") and browse-for-folder ("浏览文件夹")
// dialogs: a path box, a confirming button and a cancel button.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_windows.h"

namespace fetchora::sim {

struct QqDialogSpec {
  enum class Kind { SaveAs, Folder };
  Kind kind = Kind::SaveAs;
  std::string title = "另存为";
  std::string offeredName;  // shown in the Save-as file-name box
  std::string startFolder;  // shown in the folder dialog's box; relative Save-as paths land here
  Hwnd owner = 0;
  Rect rect;
  bool ignoresClose = false;  // SC_CLOSE and Escape do nothing; the close box still works
  bool ignoresEnter = false;  // Enter and the confirming button do nothing
  // Save-as: a box with the folder it looks in comes before the name box,
  // as in the system's own dialog.
  bool folderBox = false;
  platform::ProcessId process = 0;
  platform::ThreadId thread = 0;
};

class QqDialog : public WindowBehaviour, public std::enable_shared_from_this<QqDialog> {
 public:
  // `onConfirm` gets the chosen path; `onGone` runs once when the dialog
  // goes, confirmed or not.
  QqDialog(SimWindows& windows, SimFileSystem& files, QqDialogSpec setup,
           std::function<void(const std::string& path)> onConfirm, std::function<void()> onGone);
  Hwnd open();
  Hwnd handle() const { return box_; }
  bool isOpen() const { return windows_.table().exists(box_); }

  // Observed only: the texts of the path and filter boxes, top to bottom,
  // when the dialog was confirmed; the close requests (SC_CLOSE, WM_CLOSE,
  // Escape) it got; whether a real click on its close box closed it.
  const std::optional<std::vector<std::string>>& confirmedTexts() const { return confirmedTexts_; }
  int closeRequests() const { return closeRequests_; }
  bool closedByClick() const { return closedByClick_; }

  std::int64_t onMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
  std::optional<std::int64_t> onSetText(Hwnd h, const std::string& text) override;
  void onRealClick(Hwnd h, Point offset) override;
  void onDestroyed(Hwnd h) override;

 private:
  Hwnd child(Hwnd parent, const std::string& cls, const std::string& text, Rect r);
  void confirm();
  void cancel();
  // The full path the box holds, or none when the dialog would refuse it.
  std::optional<std::string> acceptedPath();

  SimWindows& windows_;
  SimFileSystem& files_;
  QqDialogSpec spec_;
  std::function<void(const std::string&)> onConfirm_;
  std::function<void()> onGone_;
  std::vector<std::string> boxTexts();

  Hwnd box_ = 0, combo_ = 0, edit_ = 0, okButton_ = 0, cancelButton_ = 0;
  std::vector<Hwnd> boxes_;  // the path and filter boxes, top to bottom
  bool done_ = false;
  std::optional<std::vector<std::string>> confirmedTexts_;
  int closeRequests_ = 0;
  bool closedByClick_ = false;
};

}  // namespace fetchora::sim
