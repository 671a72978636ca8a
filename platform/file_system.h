// Files and folders by Windows path ("D:\Filexxx\a.txt").
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fetchora::platform {

// A file operation that failed; `code` is the system error code.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& what, std::uint32_t code) : std::runtime_error(what), code(code) {}
  std::uint32_t code;
};

struct DirEntry {
  std::string name;
  bool isDirectory = false;
  std::uint64_t size = 0;
};

namespace fattr {
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kNormal = 0x80;
}  // namespace fattr

// MoveFileWithProgressW flags.
namespace movefile {
constexpr std::uint32_t kReplaceExisting = 0x1;
constexpr std::uint32_t kCopyAllowed = 0x2;
}  // namespace movefile

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;
  // GetFileAttributesW; nullopt for INVALID_FILE_ATTRIBUTES.
  virtual std::optional<std::uint32_t> attributes(const std::string& path) = 0;
  bool exists(const std::string& path) { return attributes(path).has_value(); }
  bool fileExists(const std::string& path) {
    auto a = attributes(path);
    return a && !(*a & fattr::kDirectory);
  }
  bool directoryExists(const std::string& path) {
    auto a = attributes(path);
    return a && (*a & fattr::kDirectory);
  }
  virtual bool createDirectory(const std::string& path) = 0;
  // Creates the folder and every missing parent; true when it exists after.
  virtual bool forceDirectories(const std::string& path) = 0;
  virtual std::optional<std::uint64_t> fileSize(const std::string& path) = 0;
  // Whole-file reads and writes; throw FileError.
  virtual std::string readFile(const std::string& path) = 0;
  virtual void writeFile(const std::string& path, const std::string& bytes) = 0;
  virtual bool deleteFile(const std::string& path) = 0;
  virtual bool removeDirectory(const std::string& path) = 0;
  // MoveFileWithProgressW(from, to, nullptr, nullptr, flags) / MoveFileW.
  virtual bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags) = 0;
  virtual std::vector<DirEntry> listDirectory(const std::string& path) = 0;
  // The path under which a library that opens files by itself (SQLite)
  // reaches the same file.
  virtual std::string nativePath(const std::string& path) = 0;
};

}  // namespace fetchora::platform
