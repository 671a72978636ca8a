// A tiny in-memory desktop for the settings tests: files by Windows path,
// GBK as the ANSI code page, a registry, recorded message boxes.
// It stays beside the simulated desktop for faults that one cannot make: a
// file whose reads fail while writes still work (the sim's held-open file
// fails both, so "nothing is overwritten after a failed read" could not
// fail), a count of the writes made, and message boxes answered at once
// without a running kernel.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/sim/ansi_codec.h"
#include "platform/system.h"
#include "platform/user_dialogs.h"

namespace fetchora::testing {

// UTF-8 <-> GBK (code page 936), by the simulated system's codec.
inline std::string ToGbk(const std::string& utf8) {
  return sim::utf8ToGbk(utf8);
}
inline std::string FromGbk(const std::string& gbk) {
  return sim::gbkToUtf8(gbk);
}

class FakeFiles : public platform::IFileSystem {
 public:
  std::optional<std::uint32_t> attributes(const std::string& path) override;
  bool createDirectory(const std::string& path) override;
  bool forceDirectories(const std::string& path) override { return createDirectory(path); }
  std::optional<std::uint64_t> fileSize(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void writeFile(const std::string& path, const std::string& bytes) override;
  bool deleteFile(const std::string& path) override;
  bool removeDirectory(const std::string& path) override;
  bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags) override;
  std::vector<platform::DirEntry> listDirectory(const std::string& path) override;
  std::string nativePath(const std::string& path) override { return path; }

  // Bytes of a file; nullopt when it does not exist.
  std::optional<std::string> bytes(const std::string& path) const;
  std::set<std::string> unwritable;  // lower-case paths
  std::set<std::string> unreadable;  // lower-case paths, held open by another program
  int writes = 0;

 private:
  std::map<std::string, std::string> files_;  // lower-case path -> bytes
  std::set<std::string> folders_;
};

class FakeSystem : public platform::ISystem {
 public:
  platform::ProcessId currentProcessId() override { return 1; }
  std::string ownImagePath() override { return "C:\\Fetchora\\Fetchora.exe"; }
  std::optional<std::string> processImagePath(platform::ProcessId) override { return std::nullopt; }
  std::optional<std::vector<platform::ProcessEntry>> processList() override { return std::nullopt; }
  std::unique_ptr<platform::IModule> loadLibrary(const std::string&) override { return nullptr; }
  std::unique_ptr<platform::INamedMutex> createNamedMutex(const std::string&) override { return nullptr; }
  bool enablePrivilege(const std::string&) override { return false; }
  bool exitWindows(std::uint32_t) override { return false; }
  [[noreturn]] void exitProcess(int code) override;
  std::optional<std::string> environment(const std::string& name) override;
  bool shellExecute(platform::Hwnd, const std::string&, const std::string&, const std::string&,
                    const std::string&, int) override {
    return false;
  }
  std::string specialFolderPath(int csidl) override { return csidl == 0 ? desktop : ""; }
  std::string utf8ToAnsi(const std::string& utf8) override { return ToGbk(utf8); }
  std::string ansiToUtf8(const std::string& ansi) override { return FromGbk(ansi); }
  std::string codePageToUtf8(unsigned codePage, const std::string& bytes) override {
    return sim::codePageToUtf8(codePage, bytes);
  }
  std::string longTimeFormat() override { return timeFormat; }

  std::string desktop = "C:\\Users\\me\\Desktop";
  std::string timeFormat = "H:mm:ss";
  std::map<std::string, std::string> env;
};

class FakeRegistry : public platform::IRegistry {
 public:
  bool keyExists(platform::Hive, const std::string& key) override;
  std::optional<std::string> readString(platform::Hive, const std::string& key,
                                        const std::string& name) override;
  std::optional<std::uint32_t> readDword(platform::Hive, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool writeString(platform::Hive, const std::string& key, const std::string& name, const std::string& value,
                   bool createKey) override;
  bool writeDword(platform::Hive, const std::string&, const std::string&, std::uint32_t, bool) override;
  bool valueExists(platform::Hive, const std::string& key, const std::string& name) override;
  bool deleteValue(platform::Hive, const std::string&, const std::string&) override { return false; }

  std::map<std::string, std::string> values;  // key + "\\" + name
  int writes = 0;
};

class FakeDialogs : public platform::IUserDialogs {
 public:
  struct Box {
    std::string text;
    std::string caption;
    std::uint32_t flags = 0;
  };
  int messageBox(platform::Hwnd, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override;
  std::optional<platform::SaveDialogResult> saveFile(platform::Hwnd, const std::string&,
                                                     const std::vector<platform::FileFilter>&,
                                                     const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> browseFolder(platform::Hwnd, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }

  std::vector<Box> boxes;
};

}  // namespace fetchora::testing
