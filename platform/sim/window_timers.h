// SetTimer / KillTimer for the program's windows: world events that post
// WM_TIMER, with at most one WM_TIMER of a timer waiting in the queue.
#pragma once

#include <map>
#include <utility>

#include "platform/sim/kernel.h"
#include "platform/sim/window_table.h"

namespace fetchora::sim {

class WindowTimers {
 public:
  WindowTimers(Kernel& kernel, WindowTable& table) : kernel_(kernel), table_(table) {}
  void set(Hwnd h, std::uintptr_t id, std::uint32_t ms);
  bool kill(Hwnd h, std::uintptr_t id);
  // Every timer of a window that went.
  void drop(Hwnd h);
  // A WM_TIMER was taken from the queue: the next one may be posted.
  void delivered(Hwnd h, std::uintptr_t id);

 private:
  struct Timer {
    std::uint32_t interval = 0;
    std::uint64_t event = 0;
    bool pending = false;
  };
  using Key = std::pair<Hwnd, std::uintptr_t>;
  void schedule(Key key);
  void fire(Key key);

  Kernel& kernel_;
  WindowTable& table_;
  std::map<Key, Timer> timers_;
};

}  // namespace fetchora::sim
