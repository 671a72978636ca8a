// The diagnostics log: four channels of plain lines, shown in the
// diagnostics window while it is open and dropped while it is not.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "platform/types.h"

namespace fetchora::platform {
class Platform;
}

namespace fetchora::core {

// The four panes of the diagnostics window.
class ILogPanes {
 public:
  virtual ~ILogPanes() = default;
  virtual void appendLine(int channel, const std::string& text) = 0;
};

class DiagnosticsLog {
 public:
  // Posted to the notify window when worker lines wait for the UI thread.
  static constexpr std::uint32_t kFlushMessage = 0x0400 + 0x2F1;

  DiagnosticsLog(platform::Platform& os, platform::ThreadId uiThread);

  // The diagnostics window opens / closes (UI thread).
  void attach(ILogPanes* panes);
  void detach();
  bool attached() const;
  // The window that receives kFlushMessage (the main window).
  void setNotifyWindow(platform::Hwnd h);

  // Appends one line to a channel; from any thread; never throws.
  void add(const std::string& text, int channel);
  // Appends the lines handed over by worker threads (UI thread).
  void flushPending();

 private:
  void appendNow(int channel, const std::string& text);

  platform::Platform& os_;
  platform::ThreadId uiThread_;
  mutable std::mutex mutex_;  // guards the fields below; never held across a platform call
  ILogPanes* panes_ = nullptr;
  platform::Hwnd notifyWindow_ = 0;
  std::deque<std::pair<int, std::string>> pending_;
  bool flushPosted_ = false;
};

}  // namespace fetchora::core
