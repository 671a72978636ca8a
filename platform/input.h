// The desktop's keyboard and mouse: global key state, synthetic input, the
// cursor and the user's last input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

namespace fetchora::platform {

class IInput {
 public:
  virtual ~IInput() = default;
  // keybd_event: press or release a key for the whole desktop.
  virtual void keyDown(std::uint32_t vk) = 0;
  virtual void keyUp(std::uint32_t vk) = 0;
  // GetKeyState(vk) < 0.
  virtual bool isKeyDown(std::uint32_t vk) = 0;
  // GetAsyncKeyState(vk) < 0: the key as the whole desktop has it at this
  // moment, which is what another program reads while it handles a key
  // message sent to it.
  virtual bool isKeyDownGlobally(std::uint32_t vk) = 0;
  // Whether the desktop that takes keyboard input is the user's own: a
  // locked workstation, the secure desktop of a consent prompt or a
  // minimised remote session take the input instead, synthetic keys go
  // nowhere and every key reads up.
  virtual bool inputDesktopIsUsers() = 0;
  // The text that stands in a chat window's input box, when the input box
  // can be read from outside; nothing when it cannot.
  virtual std::optional<std::string> inputBoxText(Hwnd window) = 0;
  // MapVirtualKeyW(vk, MAPVK_VK_TO_VSC).
  virtual std::uint32_t scanCode(std::uint32_t vk) = 0;
  virtual Point cursorPos() = 0;
  virtual void setCursorPos(Point p) = 0;
  // mouse_event(MOUSEEVENTF_LEFTDOWN) and (MOUSEEVENTF_LEFTUP) at the cursor.
  virtual void mouseLeftDown() = 0;
  virtual void mouseLeftUp() = 0;
  // GetLastInputInfo: tick count of the user's last input.
  virtual std::uint32_t lastInputTick() = 0;
};

}  // namespace fetchora::platform
