// An INI file on disk through its in-memory document: read whole on first
// use, rewritten after every value written. A file without a byte-order mark
// is in the system's ANSI code page; one with a mark is read in its encoding
// and written back in it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/ini_document.h"
#include "core/settings_text.h"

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
  // number. A missing file counts as empty; so does a file that cannot be
  // read, but it is never written over with what was given instead of its
  // values (see the writes).
  std::string readString(const std::string& section, const std::string& key, const std::string& def);
  // Decimal with an optional sign, or hexadecimal after "0x".
  std::int32_t readInteger(const std::string& section, const std::string& key, std::int32_t def);
  // An integer; anything but 0 is true.
  bool readBool(const std::string& section, const std::string& key, bool def);

  // Each write rewrites the whole file; throws platform::FileError when it
  // cannot be written (the value stays in memory). Lines that could not be
  // read as text stay as they were, and before the first rewrite of such a
  // file its old content is copied beside it (KeepCopyBeside: one copy per
  // distinct content); when every backup name is taken the file is left
  // untouched for the rest of the run (keptUntouched). A file that
  // could not be read at first is read again: while it still cannot be, a
  // write throws platform::FileError and leaves it alone; once it can, its
  // values stay unless a write brings a value other than the defaults the
  // reads gave meanwhile.
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInteger(const std::string& section, const std::string& key, std::int32_t value);
  void writeBool(const std::string& section, const std::string& key, bool value);

  // False while the file exists but could not be read.
  bool readable();
  // True once writes were left out for want of a backup name.
  bool keptUntouched() const { return keptUntouched_; }
  // Reads a file that could not be read once more, before any value was
  // handed out in place of its own; true once it has been read.
  bool retryRead();

 private:
  enum class State { NotRead, Read, Unreadable };
  IniDocument& document();
  void load();
  std::optional<std::string> lookup(const std::string& section, const std::string& key,
                                    const std::string& given);
  void flush();

  platform::IFileSystem& files_;
  platform::ISystem& system_;
  std::string path_;
  State state_ = State::NotRead;
  std::uint32_t readError_ = 0;
  TextEncoding encoding_ = TextEncoding::Ansi;
  // The bytes of a file not fully understood, until they are copied aside.
  std::optional<std::string> keepBeforeWrite_;
  bool keptUntouched_ = false;
  // Defaults handed out while the file could not be read ("section\nkey\nvalue").
  std::set<std::string> givenUnread_;
  IniDocument document_;
};

// The integer of an INI value as the reads above take it.
std::optional<std::int32_t> ParseIniInteger(const std::string& text);

}  // namespace fetchora::core
