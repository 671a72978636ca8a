// IFileSystem on a host folder: drive D: is ROOT/D. Existing names match
// without regard to ASCII case; failures carry Win32 error codes.
#pragma once

#include <vector>

#include "platform/file_system.h"
#include "platform/sim/kernel.h"
#include "platform/sim/windows_path.h"

namespace fetchora::sim {

namespace winerr {
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kFileExists = 80;
constexpr std::uint32_t kDiskFull = 112;
constexpr std::uint32_t kInvalidName = 123;
constexpr std::uint32_t kDirNotEmpty = 145;
constexpr std::uint32_t kAlreadyExists = 183;
}  // namespace winerr

struct FileOnDisk {
  std::string path;  // Windows path
  std::uint64_t bytes = 0;
};

class SimFileSystem : public platform::IFileSystem {
 public:
  // Drives exist as folders of `root`; those named in `drives` are created.
  SimFileSystem(Kernel& kernel, std::filesystem::path root, const std::string& drives = "CD");

  std::optional<std::uint32_t> attributes(const std::string& path) override;
  bool createDirectory(const std::string& path) override;
  bool forceDirectories(const std::string& path) override;
  std::optional<std::uint64_t> fileSize(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void writeFile(const std::string& path, const std::string& bytes) override;
  bool deleteFile(const std::string& path) override;
  bool removeDirectory(const std::string& path) override;
  bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags) override;
  std::vector<platform::DirEntry> listDirectory(const std::string& path) override;
  std::string nativePath(const std::string& path) override;

  // --- the world's side ----------------------------------------------
  // Writes below `prefix` fail from now on as on a full disk.
  void failWritesUnder(const std::string& prefix);
  void clearWriteFaults() { fullPrefixes_.clear(); }
  // Another program holds the file open without sharing it for `ms`
  // simulated ms: reading, writing, deleting and moving it fail with
  // ERROR_SHARING_VIOLATION meanwhile. False for a path that is no file.
  bool holdOpen(const std::string& path, std::uint32_t ms);
  // Every file below the drives, by Windows path, sorted.
  std::vector<FileOnDisk> allFiles() const;
  const HostDrives& drives() const { return drives_; }

 private:
  WindowsPath parse(const std::string& path);  // throws FileError(ERROR_INVALID_NAME)
  std::filesystem::path host(const std::string& path) { return drives_.map(parse(path)); }
  bool diskFull(const WindowsPath& p) const;
  bool heldOpen(const WindowsPath& p) const;
  bool setError(std::uint32_t code);  // sets the caller's last error; false

  Kernel& kernel_;
  HostDrives drives_;
  std::vector<WindowsPath> fullPrefixes_;
  std::vector<std::pair<std::uint64_t, WindowsPath>> held_;  // by release event
};

}  // namespace fetchora::sim
