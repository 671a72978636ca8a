// Windows paths ("D:\Filexxx\a.txt") split into a drive and folder names,
// and mapped onto a host folder that holds one folder per drive.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fetchora::sim {

struct WindowsPath {
  char drive = 'C';                     // upper case
  std::vector<std::string> components;  // "." and ".." already resolved

  // "D:\a\b"; the drive root as "D:\".
  std::string text() const;
  std::optional<WindowsPath> parent() const;
  std::string leaf() const { return components.empty() ? std::string() : components.back(); }
};

// Accepts absolute paths with a drive letter and either slash; nullopt for
// anything else (relative, UNC, empty names, characters Windows refuses).
std::optional<WindowsPath> parseWindowsPath(const std::string& path);

class HostDrives {
 public:
  explicit HostDrives(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }
  // The host path: existing names matched without regard to ASCII case,
  // missing ones as written.
  std::filesystem::path map(const WindowsPath& p) const;
  // The Windows path of a host path below the root (for listings).
  std::optional<std::string> toWindows(const std::filesystem::path& host) const;

 private:
  std::filesystem::path root_;
};

}  // namespace fetchora::sim
