/*
 * Finds the user's desktop folder and keeps backup copies beside a file. The desktop lookup goes
 * from one source to the next until one yields a path. The backup functions share one numbered
 * series of names and take the first that is free, so they add files but do not replace any.
 */
#include "core/settings_paths.h"

#include <exception>

#include "core/text.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace fetchora::core {

namespace {

// A missing value and a failed read both come back empty, which sends GetDesktopPath on to the
// profile folder.
std::string shellFolderValue(platform::IRegistry& registry, const std::string& valueName) {
  try {
    return registry.readString(platform::Hive::CurrentUser, kShellFoldersKey, valueName).value_or("");
  } catch (const std::exception&) {
    return "";
  }
}

std::string profileDesktop(platform::ISystem& system, platform::IFileSystem& files) {
  const std::string profile = system.environment("USERPROFILE").value_or("");
  const std::string desktop = profile + "\\Desktop";
  if (files.directoryExists(desktop)) return desktop + "\\";
  // The last resort is returned without a check that it exists.
  return profile + "\\桌面\\";
}

}  // namespace

std::string GetSpecialFolderPath(platform::ISystem& system, int csidl) {
  return TruncateUtf16(system.specialFolderPath(csidl), 260);
}

std::string GetDesktopPath(platform::ISystem& system, platform::IRegistry& registry,
                           platform::IFileSystem& files, const std::string& valueName) {
  std::string path = GetSpecialFolderPath(system, CSIDL_DESKTOP);
  if (path.empty()) path = shellFolderValue(registry, valueName);
  if (!Trim(path).empty()) return path + "\\";
  return profileDesktop(system, files);
}

namespace {
constexpr int kBackupNames = 999;
std::string backupName(const std::string& path, int n) {
  return n == 1 ? path + ".bak" : path + "." + std::to_string(n) + ".bak";
}
}  // namespace

// Only looks: the name is not reserved, so it stays free only until someone creates the file.
std::optional<std::string> FreeBackupName(platform::IFileSystem& files, const std::string& path) {
  for (int n = 1; n <= kBackupNames; ++n) {
    std::string name = backupName(path, n);
    if (!files.exists(name)) return name;
  }
  return std::nullopt;
}

KeptCopy KeepCopyBeside(platform::IFileSystem& files, const std::string& path, const std::string& bytes,
                        const std::function<bool(const std::string&)>& same) {
  // Walks the names in order and stops at the first free one. With ".bak" holding other bytes and
  // ".2.bak" free, the copy goes to ".2.bak".
  for (int n = 1; n <= kBackupNames; ++n) {
    const std::string name = backupName(path, n);
    if (!files.exists(name)) {
      // Outside the try below, so a failed write reaches the caller instead of passing for a kept
      // copy.
      files.writeFile(name, bytes);
      return KeptCopy::Written;
    }
    // Different sizes rule out equal bytes without reading the file. A caller's `same` may accept
    // content of another length, so the shortcut is not taken then.
    if (!same && files.fileSize(name) != bytes.size()) continue;
    try {
      const std::string kept = files.readFile(name);
      if (same ? same(kept) : kept == bytes) return KeptCopy::AlreadyThere;
    } catch (const platform::FileError&) {
      // A backup that cannot be read is no copy to rely on.
    }
  }
  return KeptCopy::NoFreeName;
}

}  // namespace fetchora::core
