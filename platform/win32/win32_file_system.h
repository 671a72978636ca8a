// Files and folders through the W functions of kernel32.
#pragma once

#include "platform/file_system.h"
#include "platform/streams.h"

namespace fetchora::win32 {

class Win32FileSystem : public platform::IFileSystem, public platform::IFileStreams {
 public:
  std::optional<std::uint32_t> attributes(const std::string& path) override;
  bool createDirectory(const std::string& path) override;
  bool forceDirectories(const std::string& path) override;
  std::optional<std::uint64_t> fileSize(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void writeFile(const std::string& path, const std::string& bytes) override;
  std::unique_ptr<platform::IFileWriter> createFile(const std::string& path) override;
  bool deleteFile(const std::string& path) override;
  bool removeDirectory(const std::string& path) override;
  // MoveFileWithProgressW with the flags; MoveFileW when there are none.
  bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags) override;
  // Throws FileError when the folder cannot be listed (a missing one too).
  std::vector<platform::DirEntry> listDirectory(const std::string& path) override;
  // Windows paths are what every library opens on Windows.
  std::string nativePath(const std::string& path) override { return path; }
};

}  // namespace fetchora::win32
