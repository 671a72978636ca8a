// The system's modal boxes and common dialogs, shown to the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::platform {

struct FileFilter {
  std::string description;
  std::string pattern;
};

struct SaveDialogResult {
  std::string path;
  int filterIndex = 1;  // 1-based, as the system gives it
};

class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;
  // MessageBoxW; the answer (mb::kIdOk, ...). The box is a "#32770" window
  // with "Button" children while it is open.
  virtual int messageBox(Hwnd owner, const std::string& text, const std::string& caption,
                         std::uint32_t flags) = 0;
  // The Save dialog asks nothing about an existing file: the caller, which
  // may still add an extension to the name, asks its own question.
  virtual std::optional<SaveDialogResult> saveFile(Hwnd owner, const std::string& title,
                                                   const std::vector<FileFilter>& filters,
                                                   const std::string& defaultExt,
                                                   const std::string& fileName) = 0;
  virtual std::optional<std::string> browseFolder(Hwnd owner, const std::string& caption,
                                                  const std::string& startFolder) = 0;
  virtual std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& defaultText) = 0;
};

}  // namespace fetchora::platform
