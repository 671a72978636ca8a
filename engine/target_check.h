// Whether the target of an offer can be made on Windows. Every check throws
// UnusableTarget with the reason in words for the log and the user.
#pragma once

#include <cstddef>
#include <string>

#include "engine/save_attempt.h"
#include "platform/file_system.h"

namespace fetchora::engine {

namespace target_limits {
// CreateDirectoryW without the long-path prefix: room is left for an 8.3 name.
constexpr std::size_t kMaxFolderUnits = 247;
// MAX_PATH less its terminating NUL.
constexpr std::size_t kMaxPathUnits = 259;
}  // namespace target_limits

// Before anything is created: the folder (with or without its trailing
// backslash) is a full path, on a drive or a share, short enough for a
// folder. A relative folder would be taken relative to whatever folder the
// dialog or the program happens to be in.
void CheckTargetFolder(const std::string& folder);

// After the target was made: the folder exists (else the reason why it
// could not be created) and `path`, the file or folder QQ is to write, is
// short enough.
void CheckTargetMade(platform::IFileSystem& files, const std::string& folder, const std::string& path,
                     std::size_t maxUnits);

}  // namespace fetchora::engine
