// The desktop's keyboard and mouse through user32.
#pragma once

#include "platform/input.h"

namespace fetchora::win32 {

class Win32Input : public platform::IInput {
 public:
  void keyDown(std::uint32_t vk) override;
  void keyUp(std::uint32_t vk) override;
  bool isKeyDown(std::uint32_t vk) override;
  bool isKeyDownGlobally(std::uint32_t vk) override;
  // The input desktop can be opened and is named "Default": a locked
  // workstation's or a consent prompt's desktop cannot be opened by the
  // user's programs, or has another name.
  bool inputDesktopIsUsers() override;
  // WM_GETTEXT of the one edit control among the window's children; nothing
  // when the window draws its input box itself (no such child, or several).
  std::optional<std::string> inputBoxText(platform::Hwnd window) override;
  std::uint32_t scanCode(std::uint32_t vk) override;
  platform::Point cursorPos() override;
  void setCursorPos(platform::Point p) override;
  void mouseLeftDown() override;
  void mouseLeftUp() override;
  std::uint32_t lastInputTick() override;
};

}  // namespace fetchora::win32
