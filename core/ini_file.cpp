#include "core/ini_file.h"

#include <charconv>
#include <cstdint>
#include <exception>

#include "platform/file_system.h"
#include "platform/system.h"

namespace fetchora::core {

namespace {

bool hasHexPrefix(const std::string& text) {
  return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<std::int32_t> ParseIniInteger(const std::string& text) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  int base = 10;
  if (hasHexPrefix(text)) {
    first += 2;
    base = 16;
  } else if (first != last && *first == '+') {
    ++first;
  }
  std::int64_t wide = 0;
  auto [end, ec] = std::from_chars(first, last, wide, base);
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  if (base == 16 && wide >= 0 && wide <= 0xFFFFFFFFLL) return static_cast<std::int32_t>(wide);
  if (wide < INT32_MIN || wide > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(wide);
}

IniFile::IniFile(platform::IFileSystem& files, platform::ISystem& system, std::string path)
    : files_(files), system_(system), path_(std::move(path)) {}

IniDocument& IniFile::document() {
  if (loaded_) return document_;
  loaded_ = true;
  if (!files_.fileExists(path_)) return document_;
  try {
    document_.parse(system_.ansiToUtf8(files_.readFile(path_)));
  } catch (const std::exception&) {
    // Unreadable or no text: the defaults apply, as for a missing file.
    document_.parse("");
  }
  return document_;
}

void IniFile::flush() {
  files_.writeFile(path_, system_.utf8ToAnsi(document_.text()));
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) {
  return document().value(section, key).value_or(def);
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key, std::int32_t def) {
  auto text = document().value(section, key);
  if (!text) return def;
  return ParseIniInteger(*text).value_or(def);
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) {
  return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  document().setValue(section, key, value);
  flush();
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace fetchora::core
