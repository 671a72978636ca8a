/*
 * Lines added on the UI thread go straight to the panes. Lines from other threads wait in a queue,
 * and one message posted to the notify window stands for the whole batch until flushPending
 * empties it. While no panes are attached, new lines are dropped.
 */
#include "core/diagnostics_log.h"

#include <exception>
#include <vector>

#include "platform/platform.h"

namespace fetchora::core {

DiagnosticsLog::DiagnosticsLog(platform::Platform& os, platform::ThreadId uiThread)
    : os_(os), uiThread_(uiThread) {}

void DiagnosticsLog::attach(ILogPanes* panes) {
  std::lock_guard lk(mutex_);
  panes_ = panes;
}

void DiagnosticsLog::detach() {
  std::lock_guard lk(mutex_);
  panes_ = nullptr;
  pending_.clear();
}

bool DiagnosticsLog::attached() const {
  std::lock_guard lk(mutex_);
  return panes_ != nullptr;
}

void DiagnosticsLog::setNotifyWindow(platform::Hwnd h) {
  std::lock_guard lk(mutex_);
  notifyWindow_ = h;
}

void DiagnosticsLog::add(const std::string& text, int channel) {
  if (channel < 0 || channel > 3) return;
  try {
    if (os_.threads().currentThreadId() == uiThread_) {
      // Lines queued earlier by workers go first, so the panes show them ahead of this one.
      flushPending();
      appendNow(channel, text);
      return;
    }
    platform::Hwnd notify = 0;
    {
      std::lock_guard lk(mutex_);
      if (!panes_) return;
      pending_.emplace_back(channel, text);
      if (!flushPosted_ && notifyWindow_) {
        flushPosted_ = true;
        notify = notifyWindow_;
      }
    }
    // Posted after the lock is released. A failed post clears the flag, so the next worker line
    // tries again; the queued lines stay.
    if (notify && !os_.windows().postMessage(notify, kFlushMessage, 0, 0)) {
      std::lock_guard lk(mutex_);
      flushPosted_ = false;
    }
  } catch (const std::exception&) {
    // The log never fails its caller.
  }
}

void DiagnosticsLog::flushPending() {
  std::deque<std::pair<int, std::string>> lines;
  {
    std::lock_guard lk(mutex_);
    // Taking the whole queue at once lets the lines be appended without the lock, which appendNow
    // locks again itself.
    lines.swap(pending_);
    flushPosted_ = false;
  }
  for (auto& [channel, text] : lines) appendNow(channel, text);
}

void DiagnosticsLog::appendNow(int channel, const std::string& text) {
  ILogPanes* panes = nullptr;
  {
    std::lock_guard lk(mutex_);
    panes = panes_;
  }
  if (!panes) return;
  try {
    panes->appendLine(channel, text);
  } catch (const std::exception&) {
  }
}

}  // namespace fetchora::core
