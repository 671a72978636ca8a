#include "platform/win32/win32_input.h"

#include <windows.h>

#include <array>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

namespace {

// How long a hung window may keep a text request.
constexpr UINT kTextTimeoutMs = 1000;

bool IsEditClass(HWND h) {
  static const std::array<const wchar_t*, 5> kClasses = {L"Edit", L"RichEdit20W", L"RichEdit20A",
                                                         L"RICHEDIT50W", L"RichEdit"};
  wchar_t name[64] = {};
  if (!GetClassNameW(h, name, 64)) return false;
  for (const wchar_t* c : kClasses)
    if (lstrcmpiW(name, c) == 0) return true;
  return false;
}

BOOL CALLBACK CollectEdit(HWND h, LPARAM found) {
  if (IsEditClass(h)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(h);
  return TRUE;
}

std::optional<std::wstring> WindowText(HWND h) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTextTimeoutMs, &length))
    return std::nullopt;
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, kTextTimeoutMs, &copied))
    return std::nullopt;
  text.resize(copied);
  return text;
}

}  // namespace

void Win32Input::keyDown(std::uint32_t vk) {
  keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
}

void Win32Input::keyUp(std::uint32_t vk) {
  keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
}

bool Win32Input::isKeyDown(std::uint32_t vk) {
  return GetKeyState(static_cast<int>(vk)) < 0;
}

bool Win32Input::isKeyDownGlobally(std::uint32_t vk) {
  return GetAsyncKeyState(static_cast<int>(vk)) < 0;
}

bool Win32Input::inputDesktopIsUsers() {
  const UniqueDesktop desktop(OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
  if (!desktop) return false;
  wchar_t name[64] = {};
  DWORD needed = 0;
  if (!GetUserObjectInformationW(desktop.get(), UOI_NAME, name, sizeof(name) - sizeof(wchar_t), &needed))
    return false;
  return lstrcmpiW(name, L"Default") == 0;
}

std::optional<std::string> Win32Input::inputBoxText(platform::Hwnd window) {
  std::vector<HWND> edits;
  EnumChildWindows(toHwnd(window), CollectEdit, reinterpret_cast<LPARAM>(&edits));
  if (edits.size() != 1) return std::nullopt;
  const std::optional<std::wstring> text = WindowText(edits.front());
  if (!text) return std::nullopt;
  return toUtf8(*text);
}

std::uint32_t Win32Input::scanCode(std::uint32_t vk) {
  return MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
}

platform::Point Win32Input::cursorPos() {
  POINT p{};
  if (!GetCursorPos(&p)) return {};
  return {p.x, p.y};
}

void Win32Input::setCursorPos(platform::Point p) {
  SetCursorPos(p.X, p.Y);
}

void Win32Input::mouseLeftDown() {
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
}

void Win32Input::mouseLeftUp() {
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

std::uint32_t Win32Input::lastInputTick() {
  LASTINPUTINFO info{};
  info.cbSize = sizeof(info);
  // When the system cannot tell, the user counts as active just now, so
  // nothing starts on an idle time that was never measured.
  if (!GetLastInputInfo(&info)) return GetTickCount();
  return info.dwTime;
}

}  // namespace fetchora::win32
