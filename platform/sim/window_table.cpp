/*
 * Keeps the windows in a map by handle, with a separate z-order list that holds top-level windows
 * only; children are listed in their parent's record. Adding, raising and changing topmost all go
 * through insertTopLevel(), which keeps the topmost windows ahead of the ordinary ones. Removal
 * takes children and owned windows along and then settles the foreground.
 */
#include "platform/sim/window_table.h"

#include <algorithm>

namespace fetchora::sim {

Hwnd WindowTable::add(SimWindow w) {
  // Handles rise in steps of two (65538, 65540, ...) and are not given out again after a window
  // goes.
  const Hwnd h = next_;
  next_ += 2;
  w.handle = h;
  // Both values are read here because `w` is moved from below.
  const Hwnd parent = w.parent;
  const bool topmost = w.topmost;
  windows_.emplace(h, std::move(w));
  if (parent) {
    if (SimWindow* p = find(parent)) p->children.push_back(h);
  } else {
    insertTopLevel(h, topmost);
  }
  return h;
}

SimWindow* WindowTable::find(Hwnd h) {
  auto it = windows_.find(h);
  return it == windows_.end() ? nullptr : &it->second;
}

// Adds a window after its children and the windows it owns, which gives remove() its order. The
// check against `out` keeps a window reached by two links from being listed twice.
void WindowTable::collect(Hwnd h, std::vector<Hwnd>& out) {
  SimWindow* w = find(h);
  if (!w || std::find(out.begin(), out.end(), h) != out.end()) return;
  for (Hwnd c : std::vector<Hwnd>(w->children)) collect(c, out);
  for (auto& [other, ow] : windows_)
    if (ow.owner == h) collect(other, out);
  out.push_back(h);
}

std::vector<SimWindow> WindowTable::remove(Hwnd h) {
  std::vector<Hwnd> order;
  collect(h, order);
  // A closing active window hands the activation back to its owner.
  const SimWindow* w = find(h);
  // Applies only when the closed window itself was active. If the active one was a child or owned
  // window going with it, the refresh below decides.
  const Hwnd handBackTo = w && foreground_ == h ? w->owner : 0;
  std::vector<SimWindow> gone;
  for (Hwnd x : order) {
    auto it = windows_.find(x);
    if (it == windows_.end()) continue;
    if (SimWindow* p = find(it->second.parent)) std::erase(p->children, x);
    eraseFromZOrder(x);
    gone.push_back(std::move(it->second));
    windows_.erase(it);
  }
  const SimWindow* owner = find(handBackTo);
  // A hidden or minimised owner cannot take over, so the choice falls to the refresh.
  if (owner && owner->visible && !owner->minimized) setForeground(handBackTo);
  refreshForeground();
  return gone;
}

void WindowTable::insertTopLevel(Hwnd h, bool topmost) {
  // Erasing first lets the same method move a window that is already listed. With topmost T ahead
  // of A and B, raising B gives T, B, A.
  eraseFromZOrder(h);
  auto pos = zOrder_.begin();
  if (!topmost)
    while (pos != zOrder_.end() && find(*pos) && find(*pos)->topmost) ++pos;
  zOrder_.insert(pos, h);
}

void WindowTable::eraseFromZOrder(Hwnd h) {
  std::erase(zOrder_, h);
}

void WindowTable::bringToTop(Hwnd h) {
  SimWindow* w = find(h);
  if (!w || w->parent) return;
  // The loop below walks a copy of the z-order, because each nested call reorders the list itself.
  insertTopLevel(h, w->topmost);
  // Owned windows stay above their owner.
  for (Hwnd other : std::vector<Hwnd>(zOrder_)) {
    SimWindow* ow = find(other);
    if (ow && ow->owner == h) bringToTop(other);
  }
}

void WindowTable::setTopmost(Hwnd h, bool topmost) {
  SimWindow* w = find(h);
  // An unchanged flag returns early, so the window keeps its place within its band.
  if (!w || w->parent || w->topmost == topmost) return;
  w->topmost = topmost;
  insertTopLevel(h, topmost);
}

Rect WindowTable::screenRect(Hwnd h) {
  SimWindow* w = find(h);
  if (!w) return {};
  // The stored rectangle is left alone for the restore; a minimised child still reports it.
  return w->minimized && !w->parent ? kIconicRect : w->rect;
}

Hwnd WindowTable::topLevelAt(Point p) {
  for (Hwnd h : zOrder_) {
    SimWindow* w = find(h);
    if (w && w->visible && !w->minimized && w->rect.contains(p)) return h;
  }
  return 0;
}

std::vector<Hwnd> WindowTable::descendants(Hwnd h) {
  std::vector<Hwnd> out;
  SimWindow* w = find(h);
  if (!w) return out;
  // Follows parent links only; owned windows are not included.
  for (Hwnd c : w->children) {
    out.push_back(c);
    auto below = descendants(c);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

void WindowTable::setForeground(Hwnd h) {
  SimWindow* w = find(h);
  if (!w) return;
  while (w->parent) w = find(w->parent);
  // The foreground is a top-level window: activating a child activates the window at the top of
  // its parent chain.
  foreground_ = w->handle;
  bringToTop(foreground_);
}

void WindowTable::refreshForeground() {
  SimWindow* f = find(foreground_);
  // A foreground window that is still usable stays, wherever it is in the z-order. If no window
  // qualifies in either pass below, the foreground remains 0.
  if (f && f->visible && !f->minimized) return;
  foreground_ = 0;
  // Windows activates the next ordinary window, not a topmost one like the taskbar.
  for (bool topmostToo : {false, true}) {
    for (Hwnd h : zOrder_) {
      SimWindow* w = find(h);
      if (w && w->visible && !w->minimized && (topmostToo || !w->topmost)) {
        foreground_ = h;
        return;
      }
    }
  }
}

std::vector<Hwnd> WindowTable::allHandles() const {
  std::vector<Hwnd> out;
  for (auto& [h, w] : windows_) out.push_back(h);
  return out;
}

}  // namespace fetchora::sim
