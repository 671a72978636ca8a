// What the self-update keeps in the data folder between runs: the version
// that the last completed update was made for, and the backups it made and
// could not delete at once (the running program's own files). Only these
// backups are ever deleted; a ".bak" file of the user's stays.
#pragma once

#include <string>
#include <vector>

namespace fetchora::platform {
class IFileSystem;
}

namespace fetchora::online {

// The record's file name in the data folder.
inline constexpr const char* kUpdateRecordName = "Update.ini";

class UpdateRecord {
 public:
  // Reads the record at `path`; a missing or unreadable file is an empty
  // record. An empty path keeps nothing.
  UpdateRecord(platform::IFileSystem& files, std::string path);

  // The banner's version text the last completed update was made for.
  const std::string& installedFor() const { return installedFor_; }
  void setInstalledFor(const std::string& version);

  const std::vector<std::string>& backups() const { return backups_; }
  void addBackup(const std::string& path);
  void removeBackup(const std::string& path);

  // Writes the record; false when it could not be written.
  bool save();

 private:
  platform::IFileSystem& files_;
  std::string path_;
  std::string installedFor_;
  std::vector<std::string> backups_;
};

}  // namespace fetchora::online
