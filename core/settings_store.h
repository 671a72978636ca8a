// The settings files of the data folder: Setting.ini with its one section
// and one text file per multi-line editor (control name + ".dat").
#pragma once

#include <map>
#include <optional>
#include <string>

#include "core/ini_file.h"
#include "core/settings_time.h"

namespace fetchora::platform {
class IFileSystem;
class ISystem;
}  // namespace fetchora::platform

namespace fetchora::core {

inline constexpr const char* kSettingsFileName = "Setting.ini";
inline constexpr const char* kSettingsSection = "SETTING";
inline constexpr const char* kEditorFileExtension = ".dat";

class SettingsStore {
 public:
  // `dataFolder` ends with a backslash (GCF.AppData).
  SettingsStore(platform::IFileSystem& files, platform::ISystem& system, std::string dataFolder);

  const std::string& settingsPath() const { return ini_.path(); }
  std::string editorPath(const std::string& controlName) const;

  // Values of the section "SETTING"; the writes throw platform::FileError.
  std::string readString(const std::string& key, const std::string& def);
  std::int32_t readInteger(const std::string& key, std::int32_t def);
  bool readBool(const std::string& key, bool def);
  TimeOfDay readTime(const std::string& key, TimeOfDay def);
  void writeString(const std::string& key, const std::string& value);
  void writeInteger(const std::string& key, std::int32_t value);
  void writeBool(const std::string& key, bool value);
  void writeTime(const std::string& key, TimeOfDay value);

  // An editor's whole text, what could not be read as text left out;
  // nullopt when its file does not exist or cannot be read.
  std::optional<std::string> readEditorText(const std::string& controlName);
  // Creates or overwrites the editor's file: lines separated by CR LF,
  // nothing added at the end, in the encoding it was read in (ANSI code
  // page, no byte-order mark, for a new file). Throws platform::FileError.
  // A file that could not be read is left as it is; one that was not all
  // text is first copied beside it (FreeBackupName).
  void writeEditorText(const std::string& controlName, const std::string& text);

 private:
  struct EditorFile {
    TextEncoding encoding = TextEncoding::Ansi;
    bool unreadable = false;
    std::optional<std::string> keepBeforeWrite;
  };

  platform::IFileSystem& files_;
  platform::ISystem& system_;
  std::string dataFolder_;
  IniFile ini_;
  std::map<std::string, EditorFile> editors_;
};

// The text with every line break written as CR LF.
std::string WithCrLfBreaks(const std::string& text);

}  // namespace fetchora::core
