// Where the settings look for folders of the current user.
#pragma once

#include <string>

namespace fetchora::platform {
class IFileSystem;
class IRegistry;
class ISystem;
}  // namespace fetchora::platform

namespace fetchora::core {

inline constexpr int CSIDL_DESKTOP = 0;
// The current user's shell folder paths, by value name ("Desktop").
inline constexpr const char* kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The path of a shell folder (CSIDL number); empty when the shell has none.
std::string GetSpecialFolderPath(platform::ISystem& system, int csidl);

// The desktop folder with a trailing backslash: the shell's, else the
// Shell Folders value `valueName`, else the profile's Desktop folder, or
// its Chinese-named twin when that does not exist.
std::string GetDesktopPath(platform::ISystem& system, platform::IRegistry& registry,
                           platform::IFileSystem& files, const std::string& valueName);

}  // namespace fetchora::core
