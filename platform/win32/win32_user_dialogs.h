// Message boxes, the Save dialog, the folder dialog and the input box.
#pragma once

#include "platform/user_dialogs.h"
#include "platform/win32/window_proc_errors.h"

namespace fetchora::win32 {

class Win32UserDialogs : public platform::IUserDialogs {
 public:
  // The boxes run modal loops that dispatch the program's window messages;
  // exceptions parked meanwhile are thrown again when a box returns.
  explicit Win32UserDialogs(WindowProcErrors& procErrors) : procErrors_(procErrors) {}

  int messageBox(platform::Hwnd owner, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override;
  std::optional<platform::SaveDialogResult> saveFile(platform::Hwnd owner, const std::string& title,
                                                     const std::vector<platform::FileFilter>& filters,
                                                     const std::string& defaultExt,
                                                     const std::string& fileName) override;
  std::optional<std::string> browseFolder(platform::Hwnd owner, const std::string& caption,
                                          const std::string& startFolder) override;
  std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& defaultText) override;

 private:
  WindowProcErrors& procErrors_;
};

}  // namespace fetchora::win32
