// SetGetConfig: the main window's settings between its controls and the
// data folder. Every check box, drop-down list and multi-line editor whose
// tag is not 999 is a setting under its own name; a few other controls are
// stored by name after them.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/settings_store.h"
#include "core/shared_records.h"
#include "platform/types.h"
#include "shell/form.h"

namespace fetchora::platform {
class IFileSystem;
class IRegistry;
class ISystem;
class IUserDialogs;
class Platform;
}  // namespace fetchora::platform

namespace fetchora::shell {

// The parts of the system the settings use.
struct SettingsPlatform {
  platform::IFileSystem& files;
  platform::ISystem& system;
  platform::IRegistry& registry;
  platform::IUserDialogs& dialogs;

  static SettingsPlatform of(platform::Platform& os);
};

// The handlers of other parts of the window that a load runs or attaches.
struct SettingsHooks {
  // SetCheckEnabled without a sender: editors follow their boxes.
  std::function<void()> setCheckEnabled;
  // ckAutoRunClick, attached to ckAutoRun as the last step of a load.
  Control::Handler autoRunClick;
  // Tells the user something without waiting for an answer (a balloon).
  std::function<void(const std::string&)> notice;
};

// Caption of the program's message boxes.
inline constexpr const char* kAppCaption = "Morvane软件";

class FormSettings {
 public:
  FormSettings(Form& form, core::SettingsStore& store, SettingsPlatform os, core::TGlobalConfig& gcf,
               SettingsHooks hooks);

  // Owner of the error box of a failed save.
  void setOwnerWindow(platform::Hwnd owner) { owner_ = owner; }

  // Loads (iset false) or saves (iset true). A save that cannot write a
  // file stops there, shows the error and returns false; otherwise true.
  bool SetGetConfig(bool iset);
  // The save when the Windows session ends: it shows nothing and waits for
  // nobody; the failure, if any, is the result and the file that could not
  // be written stays as it was.
  std::optional<std::string> SaveAtSessionEnd();

 private:
  void load();
  void loadPass();
  void save();
  void savePass();
  void write(const std::string& file, const std::function<void()>& step);
  std::string desktopPath();
  void runSetCheckEnabled();
  // Once per file: it was left untouched for want of a backup name.
  void tellKeptUntouched();

  Form& form_;
  core::SettingsStore& store_;
  SettingsPlatform os_;
  core::TGlobalConfig& gcf_;
  SettingsHooks hooks_;
  platform::Hwnd owner_ = 0;
  std::set<std::string> toldUntouched_;
};

}  // namespace fetchora::shell
