#include "platform/win32/win32_input.h"

#include <windows.h>

namespace fetchora::win32 {

void Win32Input::keyDown(std::uint32_t vk) {
  keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
}

void Win32Input::keyUp(std::uint32_t vk) {
  keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
}

bool Win32Input::isKeyDown(std::uint32_t vk) {
  return GetKeyState(static_cast<int>(vk)) < 0;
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
