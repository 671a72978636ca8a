/*
 * Puts one icon into the notification area and changes it through Shell_NotifyIconW. The owner's
 * handle and kIconId together name the icon, so later calls reuse the owner that add stored. After
 * a failed add, setIcon and balloon return false and remove does nothing.
 */
#include "platform/win32/win32_tray.h"

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cwchar>

#include "platform/win32/hwnd.h"
#include "platform/win32/shared_icons.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

namespace {

constexpr UINT kIconId = 1;

HICON iconFor(int iconIndex) {
  const int cx = GetSystemMetrics(SM_CXSMICON);
  const int cy = GetSystemMetrics(SM_CYSMICON);
  if (HICON icon = LoadSharedIcon(iconIndex + 1, cx, cy)) return icon;
  return LoadIconW(nullptr, IDI_APPLICATION);
}

// Copies `text` into a fixed field, cut so that the terminating zero fits.
template <std::size_t N>
void copyField(wchar_t (&field)[N], const std::string& text) {
  const std::wstring wide(cutToUnits(toWide(text), N - 1));
  // For a field of 64 units the text is cut to 63, and size() + 1 copies at most 64 with the zero.
  std::wmemcpy(field, wide.c_str(), wide.size() + 1);
}

// The fields that name the program's icon to the shell.
NOTIFYICONDATAW iconOf(platform::Hwnd owner) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = toHwnd(owner);
  data.uID = kIconId;
  return data;
}

}  // namespace

bool Win32Tray::add(platform::Hwnd owner, std::uint32_t callbackMessage, const std::string& tip,
                    int iconIndex) {
  // The old icon goes first, while owner_ still holds the window it was added with; afterwards it
  // could no longer be named.
  remove();
  owner_ = owner;
  NOTIFYICONDATAW data = iconOf(owner_);
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = callbackMessage;
  data.hIcon = iconFor(iconIndex);
  copyField(data.szTip, tip);
  added_ = Shell_NotifyIconW(NIM_ADD, &data) != 0;
  return added_;
}

bool Win32Tray::setIcon(int iconIndex) {
  if (!added_) return false;
  NOTIFYICONDATAW data = iconOf(owner_);
  // The shell takes over only what uFlags names, so tip and callback message stay as add set them.
  data.uFlags = NIF_ICON;
  data.hIcon = iconFor(iconIndex);
  return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

bool Win32Tray::balloon(const std::string& title, const std::string& text, std::uint32_t timeoutSeconds) {
  if (!added_) return false;
  NOTIFYICONDATAW data = iconOf(owner_);
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_INFO;
  data.uTimeout = timeoutSeconds * 1000;
  copyField(data.szInfoTitle, title);
  copyField(data.szInfo, text);
  return Shell_NotifyIconW(NIM_MODIFY, &data) != 0;
}

void Win32Tray::remove() {
  if (!added_) return;
  NOTIFYICONDATAW data = iconOf(owner_);
  Shell_NotifyIconW(NIM_DELETE, &data);
  // Cleared whatever the shell answered, so a second remove, or the destructor's, does nothing.
  added_ = false;
}

}  // namespace fetchora::win32
