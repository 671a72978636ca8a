/*
 * Implements the window lookups of the test desktop, where a handle is searched from the top of
 * zOrder down.
 */
#include "chat_desktop.h"

#include <stdexcept>

namespace fetchora::engine::testing {

void FakeWindows::unsupported() {
  throw std::logic_error("not supported by the test desktop");
}

FakeWindow* FakeWindows::find(platform::Hwnd h) {
  for (FakeWindow& w : zOrder) {
    if (w.h == h) return &w;
  }
  return nullptr;
}

// The reference points into zOrder, so it is good only until that vector changes.
FakeWindow& FakeWindows::get(platform::Hwnd h) {
  FakeWindow* w = find(h);
  if (!w) throw std::invalid_argument("no such window");
  return *w;
}

// First ignores h. Next gives 0 for the bottom window and for an unknown handle alike, without the
// exception that get() throws.
platform::Hwnd FakeWindows::getWindow(platform::Hwnd h, platform::GetWindowCmd cmd) {
  if (cmd == platform::GetWindowCmd::First) return zOrder.empty() ? 0 : zOrder.front().h;
  if (cmd != platform::GetWindowCmd::Next) unsupported();
  for (std::size_t i = 0; i + 1 < zOrder.size(); ++i) {
    if (zOrder[i].h == h) return zOrder[i + 1].h;
  }
  return 0;
}

}  // namespace fetchora::engine::testing
