/*
 * Runs each timer as a one-shot kernel event that posts a timer message to the window's thread and
 * then schedules itself again. The `pending` flag goes up on posting and down through delivered(),
 * so a slow program gets one waiting message, not a backlog.
 */
#include "platform/sim/window_timers.h"

#include <algorithm>

#include "platform/codes.h"

namespace fetchora::sim {

void WindowTimers::set(Hwnd h, std::uintptr_t id, std::uint32_t ms) {
  const Key key{h, id};
  auto it = timers_.find(key);
  // Setting an existing timer restarts it; without the cancel, the old event would run alongside
  // the new one.
  if (it != timers_.end()) kernel_.cancel(it->second.event);
  timers_[key].interval = std::max<std::uint32_t>(ms, 10);  // USER_TIMER_MINIMUM
  schedule(key);
}

bool WindowTimers::kill(Hwnd h, std::uintptr_t id) {
  auto it = timers_.find({h, id});
  if (it == timers_.end()) return false;
  kernel_.cancel(it->second.event);
  timers_.erase(it);
  return true;
}

void WindowTimers::drop(Hwnd h) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->first.first == h) {
      kernel_.cancel(it->second.event);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void WindowTimers::delivered(Hwnd h, std::uintptr_t id) {
  auto it = timers_.find({h, id});
  if (it != timers_.end()) it->second.pending = false;
}

void WindowTimers::schedule(Key key) {
  Timer& t = timers_[key];
  t.event = kernel_.after(t.interval, [this, key] { fire(key); });
}

void WindowTimers::fire(Key key) {
  auto it = timers_.find(key);
  if (it == timers_.end()) return;
  SimWindow* w = table_.find(key.first);
  if (!w) {
    timers_.erase(it);
    return;
  }
  // Stores the result of the post, so after a failed one the next expiry tries again.
  if (!it->second.pending)
    it->second.pending =
        kernel_.post(w->thread, platform::Msg{key.first, platform::wm::kTimer, key.second, 0});
  schedule(key);
}

}  // namespace fetchora::sim
