// Start with Windows: the program's Run value under HKEY_CURRENT_USER. The
// program is installed per user and runs in the user's session without
// administrator rights, so the user's own Run key is the one it can write;
// a value that an older copy left under HKEY_LOCAL_MACHINE is removed when
// the user asks for no start with Windows.
#pragma once

#include <string>

#include "platform/registry.h"
#include "platform/types.h"
#include "platform/user_dialogs.h"

namespace fetchora::unattended {

// The Run key, under HKEY_CURRENT_USER for this program and under
// HKEY_LOCAL_MACHINE where older copies wrote their value.
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr platform::Hive kRunHive = platform::Hive::CurrentUser;
inline constexpr platform::Hive kOldRunHive = platform::Hive::LocalMachine;
inline constexpr const char* kRunValueName = "MorvaneFetchora";

inline constexpr const char* kAutoRunNotice = "自动启动需要写入到注册表,如安全软件提示,请点允许并信任!";
inline constexpr const char* kAutoRunFailed = "开机启动设置失败,请退出安全软件后重试!";
inline constexpr const char* kAutoRunDone = "开机自动启动设置成功!";
// Unticked, but the value of an older copy under HKEY_LOCAL_MACHINE could
// not be removed without administrator rights.
inline constexpr const char* kAutoRunOldValueLeft =
    "开机启动设置失败:旧版本写入的系统启动项需要管理员权限才能删除,请以管理员身份运行本软件后再取消勾选!";

struct AutoRunRequest {
  bool ticked = false;
  std::string programPath;  // the program file as it was started
  platform::Hwnd owner = 0;
};

// The Run value's data for the program file: the path in double quotes, so
// that a path with blanks names nothing but this program.
std::string RunCommand(const std::string& programPath);

// True when a Run value's data starts this program file: the quoted form
// and the bare path that older versions wrote both count (letter case
// aside, as Windows compares paths).
bool RunsProgram(const std::string& runData, const std::string& programPath);

// Writes the Run value when ticked, removes it (when there is one)
// otherwise, and tells the user how it went. An older copy's value under
// HKEY_LOCAL_MACHINE is removed too where that is allowed: when unticked
// one that stays is reported; when ticked it is only redundant. The box is
// never reset here.
void ApplyAutoRun(platform::IRegistry& registry, platform::IUserDialogs& dialogs,
                  const AutoRunRequest& request);

}  // namespace fetchora::unattended
