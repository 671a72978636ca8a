// Whether the program's files belong together: the hook library beside the
// program must be the one built with it.
#pragma once

#include <string>

#include "online/pe_version.h"

namespace fetchora::platform {
class IFileSystem;
}

namespace fetchora::online {

// The running program's version (its version text as four numbers).
FileVersion OwnFileVersion();

// Why the hook library in `folder` (with a trailing backslash) does not
// belong to a program of `version`: it is built as another file or carries
// another version. Empty when it belongs, when there is none, when it is no
// program file at all (the system does not load it), and when it carries
// no version resource (a build from before the files carried one: nothing
// to compare).
std::string LibraryMismatch(platform::IFileSystem& files, const std::string& folder,
                            const FileVersion& version);

}  // namespace fetchora::online
