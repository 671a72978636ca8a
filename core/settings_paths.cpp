#include "core/settings_paths.h"

#include <exception>

#include "core/text.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace fetchora::core {

namespace {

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

std::optional<std::string> FreeBackupName(platform::IFileSystem& files, const std::string& path) {
  for (int n = 1; n <= 999; ++n) {
    std::string name = n == 1 ? path + ".bak" : path + "." + std::to_string(n) + ".bak";
    if (!files.exists(name)) return name;
  }
  return std::nullopt;
}

}  // namespace fetchora::core
