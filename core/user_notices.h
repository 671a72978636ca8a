// Balloon hints for the user from any thread: a worker hands its text over
// and the main window shows it on the UI thread, as log lines are handed
// over.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/types.h"

namespace fetchora::platform {
class Platform;
}

namespace fetchora::core {

class UserNotices {
 public:
  // Posted to the notify window when notices wait for the UI thread.
  static constexpr std::uint32_t kNoticeMessage = 0x0400 + 0x2F4;

  explicit UserNotices(platform::Platform& os) : os_(os) {}

  // The window that receives kNoticeMessage (the main window); 0 drops
  // what comes until another is set.
  void setNotifyWindow(platform::Hwnd h);
  // Hands a notice over; any thread; never throws.
  void add(const std::string& text);
  // The notices handed over so far, oldest first (UI thread).
  std::deque<std::string> take();

 private:
  platform::Platform& os_;
  std::mutex mutex_;  // guards the fields below; never held across a platform call
  platform::Hwnd notifyWindow_ = 0;
  std::deque<std::string> pending_;
};

}  // namespace fetchora::core
