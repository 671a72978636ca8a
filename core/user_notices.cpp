/*
 * Queues notices under a mutex and wakes the UI thread with a posted message; the text itself
 * stays in the queue until take() collects it. Without a notify window, notices are dropped.
 */
#include "core/user_notices.h"

#include <exception>

#include "platform/platform.h"

namespace fetchora::core {

void UserNotices::setNotifyWindow(platform::Hwnd h) {
  std::lock_guard lk(mutex_);
  notifyWindow_ = h;
  if (h == 0) pending_.clear();
}

void UserNotices::add(const std::string& text) {
  try {
    platform::Hwnd notify = 0;
    {
      std::lock_guard lk(mutex_);
      if (notifyWindow_ == 0) return;
      pending_.push_back(text);
      notify = notifyWindow_;
    }
    // Posted after the lock is released, using the handle copied under it. The text is queued
    // first, so it is there when the message arrives.
    os_.windows().postMessage(notify, kNoticeMessage, 0, 0);
  } catch (const std::exception&) {
    // A notice never fails its caller.
  }
}

std::deque<std::string> UserNotices::take() {
  std::deque<std::string> out;
  std::lock_guard lk(mutex_);
  // The swap empties the queue in one step, so each notice is handed out once; a later message may
  // find nothing left.
  out.swap(pending_);
  return out;
}

}  // namespace fetchora::core
