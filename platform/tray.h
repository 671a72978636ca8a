// The notification-area icon of the program's main window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace fetchora::platform {

class ITray {
 public:
  virtual ~ITray() = default;
  // Adds the icon; its mouse events reach `owner` as `callbackMessage` with
  // the mouse message in lParam.
  virtual bool add(Hwnd owner, std::uint32_t callbackMessage, const std::string& tip, int iconIndex) = 0;
  virtual bool setIcon(int iconIndex) = 0;
  // A balloon with the information icon.
  virtual bool balloon(const std::string& title, const std::string& text, std::uint32_t timeoutSeconds) = 0;
  virtual void remove() = 0;
};

// A tray that shows nothing (a desktop without a notification area).
class NullTray : public ITray {
 public:
  bool add(Hwnd, std::uint32_t, const std::string&, int) override { return false; }
  bool setIcon(int) override { return false; }
  bool balloon(const std::string&, const std::string&, std::uint32_t) override { return false; }
  void remove() override {}
};

}  // namespace fetchora::platform
