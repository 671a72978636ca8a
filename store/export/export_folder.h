// The folder an export file is written into must exist; the user is told
// so in the program's words rather than by the file system's error.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/file_system.h"

namespace fetchora::store {

// The text says which folder is missing and asks for another.
class ExportFolderMissing : public std::runtime_error {
 public:
  explicit ExportFolderMissing(const std::string& folder);
};

// Throws ExportFolderMissing when the folder part of `path` names no
// existing folder. A bare name (no folder part) is left to the writer.
void CheckExportFolder(platform::IFileSystem& files, const std::string& path);

}  // namespace fetchora::store
