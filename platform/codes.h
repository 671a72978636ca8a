// Numeric values of the Windows messages, results and flags that the core
// uses. They carry their Win32 values but not their Win32 names, so that this
// header can sit next to <windows.h> without clashing with its macros.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace fetchora::platform {

namespace wm {
constexpr std::uint32_t kNull = 0x0000;
constexpr std::uint32_t kDestroy = 0x0002;
constexpr std::uint32_t kSetText = 0x000C;
constexpr std::uint32_t kGetText = 0x000D;
constexpr std::uint32_t kClose = 0x0010;
constexpr std::uint32_t kQueryEndSession = 0x0011;
constexpr std::uint32_t kQuit = 0x0012;
// wParam: nonzero when the session really ends, zero when it was called off.
constexpr std::uint32_t kEndSession = 0x0016;
constexpr std::uint32_t kKeyDown = 0x0100;
constexpr std::uint32_t kKeyUp = 0x0101;
constexpr std::uint32_t kChar = 0x0102;
constexpr std::uint32_t kSysCommand = 0x0112;
constexpr std::uint32_t kTimer = 0x0113;
constexpr std::uint32_t kLButtonDown = 0x0201;
constexpr std::uint32_t kLButtonUp = 0x0202;
constexpr std::uint32_t kImeChar = 0x0286;
constexpr std::uint32_t kUser = 0x0400;
}  // namespace wm

namespace sc {
constexpr std::uint64_t kMinimize = 0xF020;
constexpr std::uint64_t kClose = 0xF060;
constexpr std::uint64_t kRestore = 0xF120;
}  // namespace sc

namespace vk {
constexpr std::uint32_t kBack = 0x08;
constexpr std::uint32_t kReturn = 0x0D;
constexpr std::uint32_t kShift = 0x10;
constexpr std::uint32_t kControl = 0x11;
constexpr std::uint32_t kMenu = 0x12;  // Alt
constexpr std::uint32_t kEscape = 0x1B;
constexpr std::uint32_t kF9 = 0x78;
}  // namespace vk

namespace hr {
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kMemberNotFound = static_cast<HResult>(0x80020003u);   // DISP_E_MEMBERNOTFOUND
constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057u);       // E_INVALIDARG
constexpr HResult kNoInterface = static_cast<HResult>(0x80004002u);      // E_NOINTERFACE
constexpr HResult kFail = static_cast<HResult>(0x80004005u);             // E_FAIL
constexpr HResult kRpcDisconnected = static_cast<HResult>(0x80010108u);  // RPC_E_DISCONNECTED
constexpr HResult kChangedMode = static_cast<HResult>(0x80010106u);      // RPC_E_CHANGED_MODE
inline bool succeeded(HResult h) {
  return h >= 0;
}
}  // namespace hr

// Wait outcomes, as WaitForSingleObject / MsgWaitForMultipleObjects give them.
namespace wait {
constexpr std::uint32_t kObject0 = 0x00000000;
constexpr std::uint32_t kAbandoned = 0x00000080;
constexpr std::uint32_t kTimeout = 0x00000102;
constexpr std::uint32_t kFailed = 0xFFFFFFFF;
constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
}  // namespace wait

// Window-system error codes that the core reports (GetLastError values).
namespace err {
constexpr std::uint32_t kSuccess = 0;
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kInvalidWindowHandle = 1400;
constexpr std::uint32_t kInvalidThreadId = 1444;
constexpr std::uint32_t kMessageSyncOnly = 1159;
}  // namespace err

// ShowWindow commands.
namespace sw {
constexpr int kHide = 0;
constexpr int kShowNormal = 1;
constexpr int kMinimize = 6;
constexpr int kShow = 5;
constexpr int kRestore = 9;
}  // namespace sw

// MessageBox flags and answers.
namespace mb {
constexpr std::uint32_t kOk = 0x0;
constexpr std::uint32_t kOkCancel = 0x1;
constexpr std::uint32_t kYesNo = 0x4;
constexpr std::uint32_t kIconError = 0x10;
constexpr std::uint32_t kIconQuestion = 0x20;
constexpr std::uint32_t kIconWarning = 0x30;
constexpr std::uint32_t kIconInformation = 0x40;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
}  // namespace mb

// Accessibility.
namespace acc {
constexpr std::int32_t kObjIdClient = -4;
constexpr std::int32_t kChildIdSelf = 0;
constexpr std::int32_t kRoleClient = 10;
constexpr std::int32_t kRoleGrouping = 20;
constexpr std::int32_t kRoleList = 33;
constexpr std::int32_t kRoleText = 42;
constexpr std::int32_t kRoleListItem = 34;
constexpr std::int32_t kRolePageTab = 37;
constexpr std::int32_t kRoleStaticText = 41;
constexpr std::int32_t kRolePushButton = 43;
constexpr std::int32_t kRoleLink = 30;
}  // namespace acc

// Lparam packing of a posted mouse message: x low 16 bits, y high 16 bits.
inline std::int64_t makeMouseLParam(std::int32_t x, std::int32_t y) {
  return static_cast<std::int64_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                   static_cast<std::uint32_t>(x & 0xFFFF));
}
inline std::int32_t mouseLParamX(std::int64_t l) {
  return static_cast<std::int16_t>(l & 0xFFFF);
}
inline std::int32_t mouseLParamY(std::int64_t l) {
  return static_cast<std::int16_t>((l >> 16) & 0xFFFF);
}

}  // namespace fetchora::platform
