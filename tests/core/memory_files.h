// An in-memory file system with Windows paths: names compare without
// regard to ASCII letter case, and the folders it creates are listed so a
// test can tell where a path really led.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/file_system.h"

namespace fetchora::testing {

class MemoryFiles : public platform::IFileSystem {
 public:
  void addFile(const std::string& path) { entries_[key(path)] = false; }
  void addFolder(const std::string& path) { forceDirectories(path); }
  std::vector<std::string> created;  // folders, in the order they were made

  std::optional<std::uint32_t> attributes(const std::string& path) override {
    auto it = entries_.find(key(path));
    if (it == entries_.end()) return std::nullopt;
    return it->second ? platform::fattr::kDirectory : platform::fattr::kNormal;
  }
  bool createDirectory(const std::string& path) override {
    if (exists(path)) return false;
    entries_[key(path)] = true;
    created.push_back(path);
    return true;
  }
  bool forceDirectories(const std::string& path) override {
    std::string p = path;
    while (p.size() > 3 && p.back() == '\\') p.pop_back();
    for (std::size_t cut = p.find('\\', 3); cut != std::string::npos; cut = p.find('\\', cut + 1)) {
      if (!exists(p.substr(0, cut))) createDirectory(p.substr(0, cut));
    }
    if (!exists(p)) createDirectory(p);
    return directoryExists(p);
  }
  std::optional<std::uint64_t> fileSize(const std::string&) override { return std::nullopt; }
  std::string readFile(const std::string& path) override { throw platform::FileError(path, 2); }
  void writeFile(const std::string& path, const std::string&) override { addFile(path); }
  bool deleteFile(const std::string& path) override { return entries_.erase(key(path)) > 0; }
  bool removeDirectory(const std::string& path) override { return entries_.erase(key(path)) > 0; }
  bool moveFile(const std::string&, const std::string&, std::uint32_t) override { return false; }
  std::vector<platform::DirEntry> listDirectory(const std::string&) override { return {}; }
  std::string nativePath(const std::string& path) override { return path; }

 private:
  // The path as Windows resolves it: "/" is a separator, "." and ".."
  // elements are resolved, a trailing backslash does not count.
  static std::string key(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + "\\") {
      if (c != '\\' && c != '/') {
        part += c;
        continue;
      }
      if (part == ".." && parts.size() > 1) {
        parts.pop_back();
      } else if (!part.empty() && part != "." && part != "..") {
        parts.push_back(part);
      }
      part.clear();
    }
    std::string k;
    for (const std::string& p : parts) k += (k.empty() ? "" : "\\") + p;
    return core::LowerAscii(k);
  }
  std::map<std::string, bool> entries_;  // path -> is a folder
};

}  // namespace fetchora::testing
