// Where the settings look for folders of the current user.
#pragma once

#include <functional>
#include <optional>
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

// A name beside `path` for a file moved or copied out of the way that no
// file has yet: path + ".bak", then path + ".2.bak", ".3.bak" ... up to
// ".999.bak"; nullopt when all are taken. An earlier backup is never
// overwritten.
std::optional<std::string> FreeBackupName(platform::IFileSystem& files, const std::string& path);

// How a copy of a file's old content beside it went.
enum class KeptCopy { Written, AlreadyThere, NoFreeName };
// Keeps `bytes` beside `path` under FreeBackupName, unless one of the
// backup names already holds the same content (`same`, given a backup's
// bytes; exactly these bytes when empty): one copy per distinct content.
// Throws platform::FileError when the copy cannot be written.
KeptCopy KeepCopyBeside(platform::IFileSystem& files, const std::string& path, const std::string& bytes,
                        const std::function<bool(const std::string&)>& same = {});

}  // namespace fetchora::core
