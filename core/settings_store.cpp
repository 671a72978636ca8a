/*
 * Loads and saves the settings: single values go through the INI file, each editor's text through
 * a file of its own. For editors, a load leaves notes in `editors_` on the encoding, on bytes that
 * were not all text and on a failed read. The next write of the same editor uses these notes to
 * decide whether to write, to copy the old file first or to leave it alone, so an editor should be
 * read before it is written.
 */
#include "core/settings_store.h"

#include <exception>

#include "core/settings_paths.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace fetchora::core {

std::string WithCrLfBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // CR LF counts as one break, a lone CR or LF as one each: "a\r\nb\rc\n" becomes
  // "a\r\nb\r\nc\r\n".
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// `ini_` takes its path from the member `dataFolder_`, as the parameter has been moved from by
// then. This relies on `dataFolder_` being declared before `ini_`.
SettingsStore::SettingsStore(platform::IFileSystem& files, platform::ISystem& system, std::string dataFolder)
    : files_(files),
      system_(system),
      dataFolder_(std::move(dataFolder)),
      ini_(files, system, dataFolder_ + kSettingsFileName) {}

std::string SettingsStore::editorPath(const std::string& controlName) const {
  return dataFolder_ + controlName + kEditorFileExtension;
}

std::string SettingsStore::readString(const std::string& key, const std::string& def) {
  return ini_.readString(kSettingsSection, key, def);
}

std::int32_t SettingsStore::readInteger(const std::string& key, std::int32_t def) {
  return ini_.readInteger(kSettingsSection, key, def);
}

bool SettingsStore::readBool(const std::string& key, bool def) {
  return ini_.readBool(kSettingsSection, key, def);
}

TimeOfDay SettingsStore::readTime(const std::string& key, TimeOfDay def) {
  // The default goes in written as a save writes it, so that a file that
  // could not be read is not overwritten with it.
  const std::string format = system_.longTimeFormat();
  // The system's time format is asked for at each call, and text that does not parse in it gives
  // the default.
  const std::string text = ini_.readString(kSettingsSection, key, FormatTimeOfDay(def, format));
  if (text.empty()) return def;
  return ParseTimeOfDay(text, format).value_or(def);
}

void SettingsStore::writeString(const std::string& key, const std::string& value) {
  ini_.writeString(kSettingsSection, key, value);
}

void SettingsStore::writeInteger(const std::string& key, std::int32_t value) {
  ini_.writeInteger(kSettingsSection, key, value);
}

void SettingsStore::writeBool(const std::string& key, bool value) {
  ini_.writeBool(kSettingsSection, key, value);
}

void SettingsStore::writeTime(const std::string& key, TimeOfDay value) {
  ini_.writeString(kSettingsSection, key, FormatTimeOfDay(value, system_.longTimeFormat()));
}

std::string SettingsStore::readEditorFile(const std::string& path, EditorFile& state) {
  const std::string bytes = files_.readFile(path);
  DecodedText decoded = DecodeText(bytes, system_);
  state.encoding = decoded.encoding;
  // Holds the raw bytes, since the decoded text has lost what was not understood; writeEditorText
  // copies them to a backup before the first overwrite.
  if (!decoded.understood) state.keepBeforeWrite = bytes;
  return std::move(decoded.text);
}

std::optional<std::string> SettingsStore::readEditorText(const std::string& controlName,
                                                         const std::string& shown) {
  const std::string path = editorPath(controlName);
  if (!files_.fileExists(path)) return std::nullopt;
  // The entry is made only once the file is known to exist; a new file gets its entry, with the
  // ANSI default, at the first write.
  EditorFile& state = editors_[controlName];
  try {
    return readEditorFile(path, state);
  } catch (const platform::FileError&) {
    // The editor keeps its text, and the file is not written over with it.
    state.unreadable = true;
    // Remembered so that a later write can tell the user's own changes from the text that merely
    // stood in.
    state.shownInstead = shown;
    return std::nullopt;
  }
}

void SettingsStore::writeEditorText(const std::string& controlName, const std::string& text) {
  const std::string path = editorPath(controlName);
  EditorFile& state = editors_[controlName];
  // Reading again fills in the encoding and any bytes to keep, which the failed load could not
  // supply. If the file has gone meanwhile, there is nothing to protect and the text is written as
  // to a new file.
  if (state.unreadable && files_.exists(path)) {
    try {
      readEditorFile(path, state);
    } catch (const platform::FileError& e) {
      // `unreadable` stays set, so the next write tries the read again.
      throw platform::FileError("文件无法读取，为免丢失其中的文字，未写入。", e.code);
    }
  }
  state.unreadable = false;
  // Unchanged since the load, the text shown is only what stood in for the
  // file's own.
  if (state.shownInstead && *state.shownInstead == text && files_.exists(path)) return;
  state.shownInstead.reset();
  // Once no backup name was free, later writes for this editor return here too, without an error;
  // filesKeptUntouched is how the caller learns of it.
  if (state.keptUntouched) return;
  if (state.keepBeforeWrite) {
    if (KeepCopyBeside(files_, path, *state.keepBeforeWrite) == KeptCopy::NoFreeName) {
      state.keptUntouched = true;
      return;
    }
    // Dropped only after the copy is in place: if KeepCopyBeside throws, the bytes remain for the
    // next attempt.
    state.keepBeforeWrite.reset();
  }
  // The encoding chosen for this text is stored, so the next write starts from what the file now
  // holds.
  state.encoding = WriteEncoding(state.encoding, text, system_);
  files_.writeFile(path, EncodeText(WithCrLfBreaks(text), state.encoding, system_));
}

std::vector<std::string> SettingsStore::filesKeptUntouched() const {
  std::vector<std::string> paths;
  if (ini_.keptUntouched()) paths.push_back(ini_.path());
  for (const auto& [name, state] : editors_)
    if (state.keptUntouched) paths.push_back(editorPath(name));
  return paths;
}

// Reflects the present state: a name disappears once a write has read the file again or found it
// gone.
std::vector<std::string> SettingsStore::unreadableEditors() const {
  std::vector<std::string> names;
  for (const auto& [name, state] : editors_)
    if (state.unreadable) names.push_back(name);
  return names;
}

}  // namespace fetchora::core
