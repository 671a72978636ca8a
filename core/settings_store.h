// The settings files of the data folder: Setting.ini with its one section
// and one text file per multi-line editor (control name + ".dat").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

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

  // False while Setting.ini exists but could not be read (another program
  // holds it); retrySettingsRead tries once more, true once it was read.
  bool settingsReadable() { return ini_.readable(); }
  bool retrySettingsRead() { return ini_.retryRead(); }

  // An editor's whole text, what could not be read as text left out;
  // nullopt when its file does not exist or cannot be read. `shown` is
  // the editor's text, which stays in place of a file that cannot be read.
  std::optional<std::string> readEditorText(const std::string& controlName, const std::string& shown = {});
  // Creates or overwrites the editor's file: lines separated by CR LF,
  // nothing added at the end, in the encoding it was read in (ANSI code
  // page, no byte-order mark, for a new file). Throws platform::FileError.
  // A file that could not be read is read again first: while it still
  // cannot be, it is left as it is and FileError thrown; once it can, it
  // keeps its text unless `text` differs from what was shown in its place.
  // A file that was not all text is first copied beside it (KeepCopyBeside);
  // with no backup name free it is left untouched (filesKeptUntouched).
  void writeEditorText(const std::string& controlName, const std::string& text);
  // The editor files that could not be read at the load, by control name.
  std::vector<std::string> unreadableEditors() const;
  // The files left untouched for want of a backup name (full paths).
  std::vector<std::string> filesKeptUntouched() const;

 private:
  struct EditorFile {
    TextEncoding encoding = TextEncoding::Ansi;
    bool unreadable = false;
    // The text shown in place of a file that could not be read: written
    // over the file only once the user changed it.
    std::optional<std::string> shownInstead;
    std::optional<std::string> keepBeforeWrite;
    bool keptUntouched = false;
  };
  // Reads an editor file into `state`; throws platform::FileError.
  std::string readEditorFile(const std::string& path, EditorFile& state);

  platform::IFileSystem& files_;
  platform::ISystem& system_;
  std::string dataFolder_;
  IniFile ini_;
  std::map<std::string, EditorFile> editors_;
};

// The text with every line break written as CR LF.
std::string WithCrLfBreaks(const std::string& text);

}  // namespace fetchora::core
