/*
 * Carries out the window calls of simulated programs on a shared window table, with the kernel
 * supplying threads, queues, delayed events and the last error. A window with a `proc` belongs to
 * a simulated thread: posted messages wait in that thread's queue until dispatch() hands them
 * over, and sent ones call the `proc` directly. Other windows are answered by their behaviour
 * object. Handles are looked up afresh on each call, because a handler may close windows while it
 * runs. Calls that show, hide, open or close a window finish by letting the table settle which
 * window is in the foreground.
 */
#include "platform/sim/sim_windows.h"

#include <algorithm>
#include <stdexcept>

#include "platform/codes.h"
#include "platform/sim/text_units.h"

namespace fetchora::sim {

using platform::GetWindowCmd;
namespace wm = platform::wm;
namespace sw = platform::sw;

SimWindows::SimWindows(Kernel& kernel, ScreenOptions screen)
    : kernel_(kernel), screen_(screen), timers_(kernel, table_) {}

// The pointer stays good until that window is removed from the table, so look it up again after
// calling a handler. Queries that must leave the last error alone use table_.find() instead.
SimWindow* SimWindows::lookup(Hwnd h) {
  SimWindow* w = table_.find(h);
  if (!w) kernel_.setLastError(platform::err::kInvalidWindowHandle);
  return w;
}

// --- the world's side -------------------------------------------------------

Hwnd SimWindows::open(SimWindow w, bool activate) {
  // Later calls can then rely on a window opened here having a behaviour to answer them.
  if (!w.behaviour) w.behaviour = std::make_shared<PassiveWindow>();
  // Worked out before `w` is moved into the table. A child, hidden or minimised window does not
  // take the foreground even when `activate` is set.
  const bool show = w.visible && !w.minimized && !w.parent;
  const Hwnd h = table_.add(std::move(w));
  if (activate && show) table_.setForeground(h);
  // Matters without `activate` too: if no usable window holds the foreground, the new one may get
  // it.
  table_.refreshForeground();
  return h;
}

// The windows leave the table before anyone is told, so a handler that looks up its own handle
// finds it gone.
void SimWindows::close(Hwnd h) {
  auto gone = table_.remove(h);
  notifyGone(gone);
}

// Works on the records taken out of the table, children and owned windows before the window
// itself. Timers are dropped first, so no further expiry is scheduled for a dead handle.
void SimWindows::notifyGone(std::vector<SimWindow>& gone) {
  SimThread* self = kernel_.current();
  for (SimWindow& w : gone) {
    timers_.drop(w.handle);
    // The destroy message is a direct call into the program, so it is made only when the running
    // thread is the one that owns the window.
    if (w.proc && self && self->id == w.thread) w.proc->onMessage(w.handle, wm::kDestroy, 0, 0);
    if (w.behaviour) w.behaviour->onDestroyed(w.handle);
  }
}

// A message whose window went while it was queued is dropped here.
void SimWindows::dispatch(const platform::Msg& msg) {
  SimWindow* w = table_.find(msg.hwnd);
  if (!w || !w->proc) return;
  // Done before the handler runs, so that an expiry during a long handler can already queue the
  // next timer message. `wParam` carries the timer id.
  if (msg.message == wm::kTimer) timers_.delivered(msg.hwnd, static_cast<std::uintptr_t>(msg.wParam));
  w->proc->onMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// --- inspection -------------------------------------------------------------

bool SimWindows::isWindow(Hwnd h) {
  return table_.exists(h);
}

// A window counts as visible only if its whole parent chain is; being minimised does not matter.
// The walk ends when a parent is not found (0 is no handle), and the last check tells a real
// window from an unknown one.
bool SimWindows::isVisible(Hwnd h) {
  for (SimWindow* w = table_.find(h); w; w = table_.find(w->parent))
    if (!w->visible) return false;
  return table_.exists(h);
}

bool SimWindows::isIconic(Hwnd h) {
  SimWindow* w = table_.find(h);
  return w && w->minimized;
}

std::string SimWindows::className(Hwnd h, std::size_t maxUnits) {
  SimWindow* w = lookup(h);
  return w ? cutToUnits(w->className, maxUnits) : std::string();
}

std::string SimWindows::windowText(Hwnd h, std::size_t maxUnits) {
  SimWindow* w = lookup(h);
  return w ? cutToUnits(w->title, maxUnits) : std::string();
}

// The lookup is there for the last error. A minimised top-level window reports the table's fixed
// iconic rectangle, not its stored one.
Rect SimWindows::windowRect(Hwnd h) {
  return lookup(h) ? table_.screenRect(h) : Rect{};
}

platform::ProcessId SimWindows::windowProcessId(Hwnd h) {
  SimWindow* w = lookup(h);
  return w ? w->process : 0;
}

platform::ThreadId SimWindows::windowThreadId(Hwnd h) {
  SimWindow* w = lookup(h);
  return w ? w->thread : 0;
}

// One call serves both links: the parent for a child window, the owner for a top-level one, and 0
// if it has neither.
Hwnd SimWindows::getParent(Hwnd h) {
  SimWindow* w = lookup(h);
  if (!w) return 0;
  return w->parent ? w->parent : w->owner;
}

Hwnd SimWindows::getWindow(Hwnd h, GetWindowCmd cmd) {
  SimWindow* w = lookup(h);
  if (!w) return 0;
  if (cmd == GetWindowCmd::Owner) return w->owner;
  if (cmd == GetWindowCmd::Child) return w->children.empty() ? 0 : w->children.front();
  SimWindow* parent = table_.find(w->parent);
  // Children are ordered by creation, top-level windows by z-order. With siblings A, B, C and `h`
  // = B, Next gives C and Prev gives A; past either end the result is 0.
  const std::vector<Hwnd>& siblings = parent ? parent->children : table_.zOrder();
  if (siblings.empty()) return 0;
  auto pos = std::find(siblings.begin(), siblings.end(), h);
  switch (cmd) {
    case GetWindowCmd::First:
      return siblings.front();
    case GetWindowCmd::Last:
      return siblings.back();
    case GetWindowCmd::Next:
      return pos == siblings.end() || pos + 1 == siblings.end() ? 0 : *(pos + 1);
    case GetWindowCmd::Prev:
      return pos == siblings.end() || pos == siblings.begin() ? 0 : *(pos - 1);
    default:
      return 0;
  }
}

Hwnd SimWindows::foregroundWindow() {
  return table_.foreground();
}

// An absent filter matches anything, but an empty string is a real filter that matches only an
// empty class name or title.
bool SimWindows::matches(Hwnd h, const std::optional<std::string>& className,
                         const std::optional<std::string>& title) {
  SimWindow* w = table_.find(h);
  return w && (!className || iequals(w->className, *className)) && (!title || iequals(w->title, *title));
}

Hwnd SimWindows::findWindow(const std::optional<std::string>& className,
                            const std::optional<std::string>& title) {
  for (Hwnd h : table_.zOrder())
    if (matches(h, className, title)) return h;
  return 0;
}

// Searches one level only: the top-level windows for parent 0, otherwise the direct children. The
// search starts just behind `childAfter`, so passing the last hit back continues it.
Hwnd SimWindows::findWindowEx(Hwnd parent, Hwnd childAfter, const std::optional<std::string>& className,
                              const std::optional<std::string>& title) {
  std::vector<Hwnd> list;
  if (parent == 0) {
    list = table_.zOrder();
  } else if (SimWindow* p = lookup(parent)) {
    list = p->children;
  } else {
    return 0;
  }
  auto pos = list.begin();
  if (childAfter) {
    pos = std::find(list.begin(), list.end(), childAfter);
    // A `childAfter` that is not in this list ends the search instead of restarting it from the
    // front.
    if (pos == list.end()) return 0;
    ++pos;
  }
  for (; pos != list.end(); ++pos)
    if (matches(*pos, className, title)) return *pos;
  return 0;
}

void SimWindows::enumChildWindows(Hwnd parent, const std::function<bool(Hwnd)>& visit) {
  for (Hwnd h : table_.descendants(parent)) {
    // The handles were collected beforehand, and `visit` may have closed some of them since.
    if (!table_.exists(h)) continue;
    if (!visit(h)) return;
  }
}

// --- messages ---------------------------------------------------------------

bool SimWindows::postMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
  // True means the message was accepted, not that it will arrive: the window can still go before
  // delivery.
  SimWindow* w = lookup(h);
  if (!w) return false;
  if (w->proc) return kernel_.post(w->thread, platform::Msg{h, message, wParam, lParam});
  kernel_.after(1, [this, h, message, wParam, lParam] {
    SimWindow* target = table_.find(h);
    if (!target || !target->behaviour) return;
    // This copy keeps the behaviour alive if its handler closes the window, which destroys the
    // table's reference.
    auto behaviour = target->behaviour;
    behaviour->onMessage(h, message, wParam, lParam);
  });
  return true;
}

std::int64_t SimWindows::sendMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam,
                                     std::int64_t lParam) {
  SimWindow* w = lookup(h);
  if (!w) return 0;
  if (w->proc) {
    SimThread* self = kernel_.current();
    // A `proc` runs only on its own thread, and there is no waiting for another thread here, so
    // such a call stops with an exception. Code running outside any simulated thread is refused
    // too.
    if (!self || self->id != w->thread)
      throw std::logic_error("a message sent to a program window from another thread");
    return w->proc->onMessage(h, message, wParam, lParam);
  }
  auto behaviour = w->behaviour;
  return behaviour ? behaviour->onMessage(h, message, wParam, lParam) : 0;
}

std::int64_t SimWindows::sendSetText(Hwnd h, const std::string& text) {
  SimWindow* w = lookup(h);
  if (!w) return 0;
  if (auto behaviour = w->behaviour)
    if (auto handled = behaviour->onSetText(h, text)) return *handled;
  // Looked up again because onSetText() may have closed the window before declining the text.
  if (SimWindow* still = table_.find(h)) still->title = text;
  return 1;
}

// Fails for a live window as well, with a different error code: text messages can only be sent,
// not posted.
bool SimWindows::postSetText(Hwnd h, const std::string&) {
  if (!lookup(h)) return false;
  kernel_.setLastError(platform::err::kMessageSyncOnly);
  return false;
}

std::string SimWindows::sendGetText(Hwnd h, std::size_t maxUnits) {
  SimWindow* w = lookup(h);
  if (!w) return {};
  if (auto behaviour = w->behaviour)
    if (auto text = behaviour->onGetText(h)) return cutToUnits(*text, maxUnits);
  return cutToUnits(w->title, maxUnits);
}

// --- activation -------------------------------------------------------------

bool SimWindows::showWindow(Hwnd h, int cmd) {
  // The result is the earlier visibility, not success, so false also comes back for a window that
  // was hidden before.
  SimWindow* w = lookup(h);
  if (!w) return false;
  const bool wasVisible = w->visible;
  switch (cmd) {
    case sw::kHide:
      w->visible = false;
      break;
    case sw::kMinimize:
      w->visible = true;
      w->minimized = true;
      break;
    // The minimised flag stays as it is, so for a minimised window the refresh below passes the
    // foreground on to another one.
    case sw::kShow:
      w->visible = true;
      table_.setForeground(h);
      break;
    default:  // normal, restore and the others that show the window as it was
      w->visible = true;
      w->minimized = false;
      table_.setForeground(h);
      break;
  }
  table_.refreshForeground();
  return wasVisible;
}

bool SimWindows::bringWindowToTop(Hwnd h) {
  if (!lookup(h)) return false;
  table_.setForeground(h);
  return true;
}

bool SimWindows::setForegroundWindow(Hwnd h) {
  if (!lookup(h)) return false;
  table_.setForeground(h);
  return true;
}

Hwnd SimWindows::setActiveWindow(Hwnd h) {
  // Read before the change, since the caller gets the previously active window.
  const Hwnd before = table_.foreground();
  if (!lookup(h)) return 0;
  table_.setForeground(h);
  return before;
}

bool SimWindows::makeNotTopmost(Hwnd h, bool show) {
  SimWindow* w = lookup(h);
  if (!w) return false;
  // The window drops just below the remaining topmost ones. If it was not topmost, the z-order
  // stays untouched; the foreground does not change either way.
  table_.setTopmost(h, false);
  if (show) w->visible = true;
  return true;
}

Rect SimWindows::workArea() {
  // The taskbar takes the bottom strip: the default 1920 x 1080 screen with a 40 high taskbar
  // gives {0, 0, 1920, 1040}.
  return Rect{0, 0, screen_.width, screen_.height - screen_.taskbarHeight};
}

// --- the program's own windows ----------------------------------------------

Hwnd SimWindows::createWindow(const platform::WindowSpec& setup, platform::IWindowProc* proc) {
  // The calling thread becomes the window's owner and its queue receives the posted messages,
  // hence the exception when there is none. `proc` is kept as a plain pointer and must outlive the
  // window.
  SimThread* self = kernel_.current();
  if (!self) throw std::logic_error("createWindow outside a simulated thread");
  SimWindow w;
  w.className = setup.className;
  w.title = setup.title;
  w.rect = setup.rect;
  w.owner = setup.owner;
  w.visible = setup.visible;
  w.process = self->process;
  w.thread = self->id;
  w.proc = proc;
  const Hwnd h = table_.add(std::move(w));
  if (setup.visible) table_.setForeground(h);
  table_.refreshForeground();
  return h;
}

void SimWindows::destroyWindow(Hwnd h) {
  if (!lookup(h)) return;
  close(h);
}

bool SimWindows::setWindowText(Hwnd h, const std::string& text) {
  SimWindow* w = lookup(h);
  if (!w) return false;
  // Written straight to the title, without asking a behaviour as sendSetText() does.
  w->title = text;
  return true;
}

bool SimWindows::moveWindow(Hwnd h, const Rect& r) {
  SimWindow* w = lookup(h);
  if (!w) return false;
  // For a minimised window this changes the place it returns to; windowRect() goes on reporting
  // the iconic rectangle.
  w->rect = r;
  return true;
}

bool SimWindows::setTimer(Hwnd h, std::uintptr_t id, std::uint32_t ms) {
  SimWindow* w = lookup(h);
  // An expiry is posted to the window's thread, so only windows with a `proc` can have timers.
  if (!w || !w->proc) return false;
  timers_.set(h, id, ms);
  return true;
}

bool SimWindows::killTimer(Hwnd h, std::uintptr_t id) {
  return timers_.kill(h, id);
}

}  // namespace fetchora::sim
