/*
 * Carries settings between the form's controls and the settings store. Load and save each make a
 * general pass over the controls that isSetting accepts, then handle a few values by name. Both
 * ways of saving go through SaveAtSessionEnd, which turns a failed write into a message;
 * SetGetConfig adds the error box. A save stops at the first file that fails, and what was written
 * before it stays written.
 */
#include "shell/form_settings.h"

#include <stdexcept>

#include "core/naming_tokens.h"
#include "core/settings_paths.h"
#include "platform/codes.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/user_dialogs.h"

namespace fetchora::shell {

namespace {

constexpr int kDefaultLeaveMinutes = 5;

bool hasNonAscii(const std::string& s) {
  // The bytes of a non-ASCII UTF-8 character are all 0x80 or above; the cast matters because char
  // may be signed, which would make them negative.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Why a settings file could not be written, for the user.
std::string Reason(const platform::FileError& e) {
  if (hasNonAscii(e.what())) return e.what();  // the program's own words
  // Codes that mean the same to the user share a text; others show their number so the cause can
  // still be looked up.
  switch (e.code) {
    case 5:
      return "没有写入权限";
    case 32:
    case 33:
      return "文件正被其他程序使用";
    case 39:
    case 112:
      return "磁盘空间不足";
    default:
      return "错误代码 " + std::to_string(e.code);
  }
}

// A file of the save that could not be written.
class SaveFailed : public std::runtime_error {
 public:
  SaveFailed(const std::string& file, const platform::FileError& e)
      : std::runtime_error("无法保存设置文件“" + file + "”：" + Reason(e) + "。该文件保持原样。") {}
};

// loadPass and savePass treat everything but a check box or combo box as a memo in their default
// branch, so a kind added here needs its own case in both.
bool isSetting(const Control& c) {
  if (c.tag() == kDisplayOnlyTag) return false;
  return c.kind() == ControlKind::CheckBox || c.kind() == ControlKind::ComboBox ||
         c.kind() == ControlKind::Memo;
}

}  // namespace

SettingsPlatform SettingsPlatform::of(platform::Platform& os) {
  return {os.files(), os.system(), os.registry(), os.dialogs()};
}

FormSettings::FormSettings(Form& form, core::SettingsStore& store, SettingsPlatform os,
                           core::TGlobalConfig& gcf, SettingsHooks hooks)
    : form_(form), store_(store), os_(os), gcf_(gcf), hooks_(std::move(hooks)) {}

bool FormSettings::SetGetConfig(bool iset) {
  if (!iset) {
    load();
    return true;
  }
  // Reached after the notices about untouched files have gone out, so the box comes last.
  if (auto failure = SaveAtSessionEnd()) {
    os_.dialogs.messageBox(owner_, *failure, kAppCaption, platform::mb::kOk | platform::mb::kIconError);
    return false;
  }
  return true;
}

std::optional<std::string> FormSettings::SaveAtSessionEnd() {
  std::optional<std::string> failure;
  try {
    save();
  } catch (const SaveFailed& e) {
    // Only failed writes become a result; other exceptions pass through to the caller.
    failure = e.what();
  }
  tellKeptUntouched();
  return failure;
}

void FormSettings::tellKeptUntouched() {
  for (const std::string& path : store_.filesKeptUntouched()) {
    // The path is marked as told even when no notice hook is set. On a later save the insert fails
    // for the same path, and the user is not told again.
    if (!toldUntouched_.insert(path).second || !hooks_.notice) continue;
    hooks_.notice("设置文件“" + path +
                  "”中有无法识别的内容，且已没有可用的备份文件名，该文件保持原样，本次的设置未保存。");
  }
}

void FormSettings::runSetCheckEnabled() {
  if (hooks_.setCheckEnabled) hooks_.setCheckEnabled();
}

std::string FormSettings::desktopPath() {
  return core::GetDesktopPath(os_.system, os_.registry, os_.files, "Desktop");
}

// Each control's current value is the fallback, so a setting missing from the store leaves the
// control as it is.
void FormSettings::loadPass() {
  for (Control* c : form_.controls()) {
    if (!isSetting(*c)) continue;
    switch (c->kind()) {
      case ControlKind::CheckBox:
        // A changed state fires the box's click handler in the middle of the load, while later
        // controls still hold their old values.
        c->setChecked(store_.readBool(c->name(), c->checked()));
        break;
      case ControlKind::ComboBox:
        // setItemIndex ignores an index outside the list, so a stored 7 for a list of three
        // entries keeps the present choice.
        c->setItemIndex(store_.readInteger(c->name(), c->itemIndex()));
        break;
      default:
        if (auto text = store_.readEditorText(c->name(), c->text())) c->setText(*text);
        break;
    }
  }
}

void FormSettings::load() {
  Control& autoRun = form_.control("ckAutoRun");
  autoRun.setHandler(ControlEvent::Click, {});  // restoring the box must not touch the registry
  loadPass();
  // Runs after the pass because it works from the boxes' restored states.
  runSetCheckEnabled();
  gcf_.User = store_.readString("GlobalUser", "");
  // The desktop path is looked up on every load, even when a stored path replaces it.
  form_.control("GlobalPath").setText(store_.readString("GlobalPath", desktopPath()));
  form_.control("GlobalStyle")
      .setText(store_.readString("GlobalStyle", std::string(core::kDefaultFolderStyle)));
  form_.control("GlobalFile")
      .setText(store_.readString("GlobalFile", std::string(core::kDefaultFileNameRule)));
  Control& shutDown = form_.control("ckAutoShutDown");
  // Read by name whatever its tag; if the pass already restored it, the equal value changes
  // nothing and fires no click.
  shutDown.setChecked(store_.readBool("ckAutoShutDown", shutDown.checked()));
  Control& shutTime = form_.control("EdtShutTime");
  shutTime.setTimeOfDay(store_.readTime("EdtShutTime", shutTime.timeOfDay()));
  form_.control("EdtLeaveTime")
      .setText(std::to_string(store_.readInteger("EdtLeaveTime", kDefaultLeaveMinutes)));
  autoRun.setHandler(ControlEvent::Click, hooks_.autoRunClick);
}

// Runs one step and adds the file name to its FileError. The name serves only the message, so it
// must match the file the step really writes.
void FormSettings::write(const std::string& file, const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::FileError& e) {
    throw SaveFailed(file, e);
  }
}

void FormSettings::savePass() {
  const std::string ini = store_.settingsPath();
  for (Control* c : form_.controls()) {
    if (!isSetting(*c)) continue;
    switch (c->kind()) {
      case ControlKind::CheckBox:
        write(ini, [&] { store_.writeBool(c->name(), c->checked()); });
        break;
      case ControlKind::ComboBox:
        write(ini, [&] { store_.writeInteger(c->name(), c->itemIndex()); });
        break;
      default:
        // Each memo has its own file, so an error names that file rather than the common settings
        // file.
        write(store_.editorPath(c->name()), [&] { store_.writeEditorText(c->name(), c->text()); });
        break;
    }
  }
}

void FormSettings::save() {
  savePass();
  runSetCheckEnabled();
  // All these values go to the same file, so one wrapper covers them; the first failure skips the
  // rest.
  write(store_.settingsPath(), [&] {
    store_.writeString("GlobalPath", form_.control("GlobalPath").text());
    store_.writeString("GlobalStyle", form_.control("GlobalStyle").text());
    store_.writeString("GlobalFile", form_.control("GlobalFile").text());
    store_.writeBool("ckAutoShutDown", form_.control("ckAutoShutDown").checked());
    store_.writeTime("EdtShutTime", form_.control("EdtShutTime").timeOfDay());
    store_.writeString("EdtLeaveTime", form_.control("EdtLeaveTime").text());
    // An empty user is not written, so a name stored earlier survives.
    if (!gcf_.User.empty()) store_.writeString("GlobalUser", gcf_.User);
  });
}

}  // namespace fetchora::shell
