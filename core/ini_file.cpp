/*
 * Serves typed reads and writes of one INI file from a document loaded on first use. The reads go
 * through lookup; the writes end in writeString, which changes the document and has flush rewrite
 * the file. The read state links the two: defaults handed out while the file was unreadable are
 * remembered, so that a later write can tell them from real changes.
 */
#include "core/ini_file.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <functional>

#include "core/settings_paths.h"
#include "core/text.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace fetchora::core {

namespace {

bool hasHexPrefix(const std::string& text) {
  // "0x" alone is not taken as hexadecimal; it then fails as a decimal number.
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
  // 64 bits hold the full unsigned 32-bit range that hexadecimal input may use.
  std::int64_t wide = 0;
  auto [end, ec] = std::from_chars(first, last, wide, base);
  // The whole text must be used up, so "12a" is no number; an empty text is none either.
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  // Hexadecimal gives the bit pattern: "0xFFFFFFFF" becomes -1, while decimal 4294967295 is
  // refused below.
  if (base == 16 && wide >= 0 && wide <= 0xFFFFFFFFLL) return static_cast<std::int32_t>(wide);
  if (wide < INT32_MIN || wide > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(wide);
}

IniFile::IniFile(platform::IFileSystem& files, platform::ISystem& system, std::string path)
    : files_(files), system_(system), path_(std::move(path)) {}

namespace {
// The lines of a file that are no text, as one string.
std::string OpaqueLines(const DecodedLines& decoded) {
  std::string odd;
  for (const IniLine& line : decoded.lines)
    if (line.opaque) odd += line.text + "\n";
  return odd;
}

// Section and key are lowered because the document matches them without regard to case; the value
// must match exactly.
std::string givenKey(const std::string& section, const std::string& key, const std::string& value) {
  return LowerAscii(section) + "\n" + LowerAscii(key) + "\n" + value;
}
}  // namespace

void IniFile::load() {
  // Set first, so that a missing file counts as read and empty; only a failed read changes it
  // below.
  state_ = State::Read;
  if (!files_.fileExists(path_)) return;
  std::string bytes;
  try {
    bytes = files_.readFile(path_);
  } catch (const platform::FileError& e) {
    state_ = State::Unreadable;
    readError_ = e.code;
    return;
  }
  DecodedLines decoded = DecodeLines(bytes, system_);
  encoding_ = decoded.encoding;
  if (!decoded.understood) keepBeforeWrite_ = std::move(bytes);
  document_.assign(std::move(decoded.lines));
}

IniDocument& IniFile::document() {
  if (state_ == State::NotRead) load();
  return document_;
}

bool IniFile::readable() {
  document();
  return state_ != State::Unreadable;
}

bool IniFile::retryRead() {
  if (readable()) return true;
  // Once a default has been handed out, a reload here would put file values behind the callers'
  // backs. Only writeString reloads then, as it can compare.
  if (givenUnread_.empty()) load();
  return state_ != State::Unreadable;
}

std::optional<std::string> IniFile::lookup(const std::string& section, const std::string& key,
                                           const std::string& given) {
  auto v = document().value(section, key);
  if (state_ == State::Unreadable) givenUnread_.insert(givenKey(section, key, given));
  return v;
}

void IniFile::flush() {
  if (keptUntouched_) return;
  if (keepBeforeWrite_) {
    // The rewrite keeps the lines that are no text as they are: a backup
    // that holds the same such lines keeps all there is to keep.
    const std::string odd = OpaqueLines(DecodeLines(*keepBeforeWrite_, system_));
    std::function<bool(const std::string&)> same;
    if (!odd.empty())
      same = [this, &odd](const std::string& kept) { return OpaqueLines(DecodeLines(kept, system_)) == odd; };
    if (KeepCopyBeside(files_, path_, *keepBeforeWrite_, same) == KeptCopy::NoFreeName) {
      // Without a copy of what was not understood the file stays as it is;
      // the values stay in memory.
      keptUntouched_ = true;
      return;
    }
    // Dropped only once the copy is settled. If the copying throws, the bytes remain and the next
    // flush tries again.
    keepBeforeWrite_.reset();
  }
  std::string text;
  // The encoding is chosen by the readable lines alone; opaque ones have no text to judge by.
  for (const IniLine& line : document_.lines())
    if (!line.opaque) text += line.text + "\n";
  encoding_ = WriteEncoding(encoding_, text, system_);
  files_.writeFile(path_, EncodeLines(document_.lines(), encoding_, system_));
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& def) {
  return lookup(section, key, def).value_or(def);
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key, std::int32_t def) {
  // The default is noted in the form writeInteger writes, so that it is recognised when it comes
  // back.
  auto text = lookup(section, key, std::to_string(def));
  if (!text) return def;
  return ParseIniInteger(*text).value_or(def);
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) {
  // "1" and "0" are what writeBool writes, for the same comparison.
  auto text = lookup(section, key, def ? "1" : "0");
  if (!text) return def;
  return ParseIniInteger(*text).value_or(def ? 1 : 0) != 0;
}

// Example: a read gave the default 300 while the file was unreadable, and the file turns out to
// hold 500. Writing 300 changes nothing and 500 stays; writing 400 replaces it.
void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  document();
  if (state_ == State::Unreadable) {
    load();
    if (state_ == State::Unreadable) {
      throw platform::FileError("文件无法读取，为免丢失其中的设置，未写入。", readError_);
    }
  }
  // The file was read only now: what the program has is what it was given
  // in place of the file's values, unless it changed since.
  if (givenUnread_.count(givenKey(section, key, value))) return;
  // Memory changes before the disk does: if flush throws, the value goes out with the next flush
  // that succeeds.
  document_.setValue(section, key, value);
  flush();
}
void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

}  // namespace fetchora::core
