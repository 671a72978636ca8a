// The program's icon in the notification area (Shell_NotifyIconW).
//
// Icon number i is the program file's icon resource i + 1; when the program
// has no such resource the system's application icon stands in.
#pragma once

#include "platform/tray.h"

namespace fetchora::win32 {

class Win32Tray : public platform::ITray {
 public:
  Win32Tray() = default;
  ~Win32Tray() override { remove(); }
  Win32Tray(const Win32Tray&) = delete;
  Win32Tray& operator=(const Win32Tray&) = delete;

  bool add(platform::Hwnd owner, std::uint32_t callbackMessage, const std::string& tip,
           int iconIndex) override;
  bool setIcon(int iconIndex) override;
  bool balloon(const std::string& title, const std::string& text, std::uint32_t timeoutSeconds) override;
  void remove() override;

 private:
  platform::Hwnd owner_ = 0;
  bool added_ = false;
};

}  // namespace fetchora::win32
