// The update manifest: an INI text whose section "files" lists, one line
// per file, the file's path relative to the program folder and, after the
// first "=", the address it is downloaded from.
#pragma once

#include <string>
#include <vector>

namespace fetchora::platform {
class ISystem;
}

namespace fetchora::online {

struct ManifestEntry {
  std::string path;     // relative to the program folder
  std::string address;  // everything after the first "="
};

// The entries of the section "files" (name compared without regard to
// case), in file order. The text is in the ANSI code page unless it starts
// with a UTF-8 or UTF-16 byte-order mark; lines starting with ";" are
// comments. A line without "=" is an entry with an empty path and address.
std::vector<ManifestEntry> ParseUpdateManifest(const std::string& bytes, platform::ISystem& system);

}  // namespace fetchora::online
