/*
 * Registers window classes on demand and routes their messages to the procedure chosen for each
 * window. ensureRegistered has to run before the first window of a class is created, and the
 * creation parameter must point to a CreateParams, since WM_NCCREATE copies from it. From then
 * until WM_NCDESTROY the window owns that copy, and each message looks its route up there.
 */
#include "platform/win32/own_window_class.h"

#include <windows.h>

#include <exception>
#include <memory>

#include "platform/win32/hwnd.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

namespace {

using CreateParams = OwnWindowClasses::CreateParams;

bool isProgramMessage(UINT message) {
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
    case WM_TIMER:
      return true;
    default:
      return message >= WM_USER;
  }
}

LRESULT CALLBACK ownWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    const auto* params = static_cast<const CreateParams*>(create->lpCreateParams);
    // The window keeps its own copy of the routing; it goes at WM_NCDESTROY.
    auto copy = std::make_unique<CreateParams>(*params);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(copy.release()));
  }
  // Read after the store above, so WM_NCCREATE already finds its route. Messages sent before it
  // find null and get the default handling.
  auto* route = reinterpret_cast<CreateParams*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY) {
    // Cleared before the default handling, so a message arriving meanwhile finds no route; the
    // copy itself is freed on return.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    std::unique_ptr<CreateParams> last(route);  // the window's last message
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!route || !route->proc || !isProgramMessage(message))
    return DefWindowProcW(hwnd, message, wParam, lParam);
  // An exception must not unwind through the system's frames that called this procedure, so it is
  // parked and the message answered with 0.
  try {
    return static_cast<LRESULT>(route->proc->onMessage(fromHwnd(hwnd), message, wParam, lParam));
  } catch (...) {
    // Thrown again by the platform call that led here (see WindowProcErrors).
    route->procErrors->park(std::current_exception());
    return 0;
  }
}

}  // namespace

OwnWindowClasses::~OwnWindowClasses() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // The system refuses to unregister a class that still has windows, so they must be destroyed
  // before this object.
  for (const auto& [name, atom] : registered_) UnregisterClassW(name.c_str(), instance);
}

void OwnWindowClasses::ensureRegistered(const std::wstring& className) {
  // Held across both the lookup and the registration: two threads asking for the same new name
  // would otherwise both register it, and the second would fail. A failed registration is not
  // recorded, so a later call tries again.
  std::lock_guard<std::mutex> guard(mutex_);
  if (registered_.count(className)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &ownWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour given as a class brush must be raised by one, which keeps colour 0 distinct
  // from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = className.c_str();
  const ATOM atom = RegisterClassExW(&wc);
  if (atom == 0) throwLastError("RegisterClassExW");
  registered_.emplace(className, atom);
}

}  // namespace fetchora::win32
