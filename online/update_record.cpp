/*
 * Keeps the update's memory between runs as a small text file. The constructor loads it, the
 * setters change the copy in memory, and nothing reaches the disk until save() writes the whole
 * text anew. File errors do not leave this class: a failed read gives an empty record and a failed
 * write gives false.
 */
#include "online/update_record.h"

#include <algorithm>

#include "core/text.h"
#include "platform/file_system.h"

namespace fetchora::online {

namespace {

constexpr std::string_view kSection = "[Update]";
constexpr std::string_view kInstalledKey = "InstalledFor=";
constexpr std::string_view kBackupKey = "Backup=";

}  // namespace

UpdateRecord::UpdateRecord(platform::IFileSystem& files, std::string path)
    : files_(files), path_(std::move(path)) {
  if (path_.empty()) return;
  std::string text;
  try {
    if (!files_.fileExists(path_)) return;
    text = files_.readFile(path_);
  } catch (const std::exception&) {
    return;
  }
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = core::Trim(std::string_view(text).substr(begin, end - begin));
    // Section lines and unknown keys are passed over, and a later InstalledFor line replaces an
    // earlier one. Since save() writes just the known keys, other lines are lost at the next save.
    if (line.starts_with(kInstalledKey)) installedFor_ = core::Trim(line.substr(kInstalledKey.size()));
    // Loading goes through addBackup, so duplicate lines in the file collapse to one. A key
    // without a path is skipped.
    if (line.starts_with(kBackupKey) && line.size() > kBackupKey.size())
      addBackup(line.substr(kBackupKey.size()));
    begin = end + 1;
  }
}

void UpdateRecord::setInstalledFor(const std::string& version) {
  installedFor_ = core::Trim(version);
}

// SameText decides what counts as a duplicate, and removeBackup uses the same comparison, so a
// path added in one spelling can be removed in another that it treats as equal.
void UpdateRecord::addBackup(const std::string& path) {
  const auto same = [&](const std::string& p) { return core::SameText(p, path); };
  if (std::none_of(backups_.begin(), backups_.end(), same)) backups_.push_back(path);
}

void UpdateRecord::removeBackup(const std::string& path) {
  std::erase_if(backups_, [&](const std::string& p) { return core::SameText(p, path); });
}

bool UpdateRecord::save() {
  if (path_.empty()) return false;
  std::string text = std::string(kSection) + "\r\n";
  if (!installedFor_.empty()) text += std::string(kInstalledKey) + installedFor_ + "\r\n";
  for (const std::string& b : backups_) text += std::string(kBackupKey) + b + "\r\n";
  try {
    files_.writeFile(path_, text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace fetchora::online
