// An INI file on disk through its in-memory document: read whole on first
// use, rewritten after every value written. The file is in the system's ANSI
// code page without a byte-order mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ini_document.h"

namespace fetchora::platform {
class IFileSystem;
class ISystem;
}  // namespace fetchora::platform

namespace fetchora::core {

class IniFile {
 public:
  IniFile(platform::IFileSystem& files, platform::ISystem& system, std::string path);

  const std::string& path() const { return path_; }

  // Reads give the default when the key is missing or, for numbers, not a
  // number. A file that is missing, cannot be read or is no text in the
  // ANSI code page counts as empty.
  std::string readString(const std::string& section, const std::string& key, const std::string& def);
  // Decimal with an optional sign, or hexadecimal after "0x".
  std::int32_t readInteger(const std::string& section, const std::string& key, std::int32_t def);
  // An integer; anything but 0 is true.
  bool readBool(const std::string& section, const std::string& key, bool def);

  // Each write rewrites the whole file; throws platform::FileError when it
  // cannot be written (the value stays in memory).
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, std::int32_t value);
  void writeBool(const std::string& section, const std::string& key, bool value);

 private:
  IniDocument& document();
  void flush();

  platform::IFileSystem& files_;
  platform::ISystem& system_;
  std::string path_;
  bool loaded_ = false;
  IniDocument document_;
};

// The integer of an INI value as the reads above take it.
std::optional<std::int32_t> ParseIniInteger(const std::string& text);

}  // namespace fetchora::core
