// Every window of the simulated desktop: handles, z-order, owner and parent
// links, visibility, minimised state and the foreground window.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/window_behaviour.h"
#include "platform/types.h"
#include "platform/window_system.h"

namespace fetchora::sim {

using platform::Hwnd;
using platform::Point;
using platform::Rect;

struct SimWindow {
  Hwnd handle = 0;
  std::string className;
  std::string title;
  Rect rect;  // on the screen, as when not minimised
  bool visible = true;
  bool minimized = false;
  bool topmost = false;
  Hwnd owner = 0;
  Hwnd parent = 0;
  std::vector<Hwnd> children;  // in creation order
  platform::ProcessId process = 0;
  platform::ThreadId thread = 0;
  platform::IWindowProc* proc = nullptr;       // a window of a simulated program
  std::shared_ptr<WindowBehaviour> behaviour;  // any other window
};

class WindowTable {
 public:
  // Where GetWindowRect puts a minimised window.
  static constexpr Rect kIconicRect{-32000, -32000, -31840, -31972};

  // Adds a window and gives it its handle. A top-level window goes on top of
  // the z-order (below the topmost ones); a child goes after its siblings.
  Hwnd add(SimWindow w);
  SimWindow* find(Hwnd h);
  bool exists(Hwnd h) const { return windows_.count(h) != 0; }

  // Removes the window, its children and the windows it owns; returns them
  // in the order they went (the window itself last).
  std::vector<SimWindow> remove(Hwnd h);

  // Top-level windows, topmost first.
  const std::vector<Hwnd>& zOrder() const { return zOrder_; }
  // A top-level window (with the windows it owns) to the top of its band.
  void bringToTop(Hwnd h);
  void setTopmost(Hwnd h, bool topmost);
  // What GetWindowRect reports.
  Rect screenRect(Hwnd h);
  // The topmost visible, not minimised top-level window at a screen point.
  Hwnd topLevelAt(Point p);
  // Children and their children, depth first.
  std::vector<Hwnd> descendants(Hwnd h);

  Hwnd foreground() const { return foreground_; }
  void setForeground(Hwnd h);
  // After the foreground window went away or was minimised or hidden: the
  // first visible, not minimised window of the z-order takes its place.
  void refreshForeground();

  std::vector<Hwnd> allHandles() const;

 private:
  void insertTopLevel(Hwnd h, bool topmost);
  void eraseFromZOrder(Hwnd h);
  void collect(Hwnd h, std::vector<Hwnd>& out);

  std::map<Hwnd, SimWindow> windows_;
  std::vector<Hwnd> zOrder_;
  Hwnd next_ = 65538;
  Hwnd foreground_ = 0;
};

}  // namespace fetchora::sim
