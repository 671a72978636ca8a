#include "core/settings_store.h"

#include <exception>

#include "platform/file_system.h"
#include "platform/system.h"

namespace fetchora::core {

std::string WithCrLfBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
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
  const std::string text = ini_.readString(kSettingsSection, key, "");
  if (text.empty()) return def;
  return ParseTimeOfDay(text, system_.longTimeFormat()).value_or(def);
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

std::optional<std::string> SettingsStore::readEditorText(const std::string& controlName) {
  const std::string path = editorPath(controlName);
  if (!files_.fileExists(path)) return std::nullopt;
  try {
    return system_.ansiToUtf8(files_.readFile(path));
  } catch (const std::exception&) {  // unreadable or no text: the editor keeps its text
    return std::nullopt;
  }
}

void SettingsStore::writeEditorText(const std::string& controlName, const std::string& text) {
  files_.writeFile(editorPath(controlName), system_.utf8ToAnsi(WithCrLfBreaks(text)));
}

}  // namespace fetchora::core
