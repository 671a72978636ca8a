// How a window that the program did not create (QQ's windows, dialogs,
// other programs) reacts to what reaches it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sim/acc_node.h"
#include "platform/types.h"

namespace fetchora::sim {

// What AccessibleObjectFromWindow(OBJID_CLIENT) finds in a window.
struct AccessibleClient {
  bool available = true;  // false: the window gives no accessible object
  AccNodePtr root;        // null: a plain client object without children
};

class WindowBehaviour {
 public:
  virtual ~WindowBehaviour() = default;
  // A sent message, or a posted one when it arrives (1 ms after the post).
  virtual std::int64_t onMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                                 std::int64_t lParam) {
    return 0;
  }
  // WM_SETTEXT / WM_GETTEXT; nullopt leaves them to the window text.
  virtual std::optional<std::int64_t> onSetText(platform::Hwnd h, const std::string& text) {
    return std::nullopt;
  }
  virtual std::optional<std::string> onGetText(platform::Hwnd h) { return std::nullopt; }
  // A real mouse click at an offset from the window's top-left corner.
  virtual void onRealClick(platform::Hwnd h, platform::Point offset) {}
  virtual AccessibleClient accessible(platform::Hwnd h) { return {}; }
  // Called after every call on one of the window's accessible objects.
  virtual void onAccessibleCall(platform::Hwnd h) {}
  virtual void onDestroyed(platform::Hwnd h) {}
};

// A window that only sits there.
class PassiveWindow : public WindowBehaviour {};

}  // namespace fetchora::sim
