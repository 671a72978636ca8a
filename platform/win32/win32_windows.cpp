/*
 * Reads, finds and changes windows anywhere on the desktop through user32, and creates and drives
 * the program's own. Handles are converted with toHwnd and fromHwnd at the border, and text
 * between UTF-8 and UTF-16. Sending a message or creating, destroying, renaming or moving a window
 * can run the program's window procedure inside the call, so these methods rethrow what it parked
 * before they return.
 */
#include "platform/win32/win32_windows.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/win32/device_contexts.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

namespace {

// The length callers have always passed with WM_SETTEXT; the system ignores it.
constexpr WPARAM kSetTextLength = 255;

platform::Rect fromRect(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

// A buffer of `maxUnits` code units plus the terminating zero.
std::vector<wchar_t> textBuffer(std::size_t maxUnits) {
  return std::vector<wchar_t>(maxUnits + 1, L'\0');
}

int bufferCount(const std::vector<wchar_t>& buffer) {
  return static_cast<int>(buffer.size());
}

std::string bufferText(const std::vector<wchar_t>& buffer, std::size_t len, std::size_t maxUnits) {
  // The length is what the system or, for WM_GETTEXT, the window itself reports; the clamp keeps
  // the view inside the buffer. With maxUnits 10 and an answer of 50, 10 units are read.
  return toUtf8(cutToUnits(std::wstring_view(buffer.data(), std::min(len, buffer.size() - 1)), maxUnits));
}

std::optional<std::wstring> toWideOpt(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return toWide(*s);
}

// The pointer belongs to the optional, which must outlive the call that uses it. The Find
// functions take null as "any", while an empty string is a value to match.
const wchar_t* ptrOrNull(const std::optional<std::wstring>& s) {
  return s ? s->c_str() : nullptr;
}

UINT getWindowFlag(platform::GetWindowCmd cmd) {
  switch (cmd) {
    case platform::GetWindowCmd::First:
      return GW_HWNDFIRST;
    case platform::GetWindowCmd::Last:
      return GW_HWNDLAST;
    case platform::GetWindowCmd::Next:
      return GW_HWNDNEXT;
    case platform::GetWindowCmd::Prev:
      return GW_HWNDPREV;
    case platform::GetWindowCmd::Owner:
      return GW_OWNER;
    case platform::GetWindowCmd::Child:
      return GW_CHILD;
  }
  // Reached only by a value that is none of the enumerators above.
  return GW_HWNDNEXT;
}

// The visitor of EnumChildWindows; an exception stops the walk and is
// thrown again once the system has returned.
struct ChildVisit {
  const std::function<bool(platform::Hwnd)>& visit;
  std::exception_ptr error;
};

BOOL CALLBACK visitChild(HWND child, LPARAM lParam) {
  auto* state = reinterpret_cast<ChildVisit*>(lParam);
  try {
    return state->visit(fromHwnd(child)) ? TRUE : FALSE;
  } catch (...) {
    // Kept in the visit's own state rather than in WindowProcErrors, because enumChildWindows
    // picks it up itself.
    state->error = std::current_exception();
    return FALSE;
  }
}

}  // namespace

bool Win32Windows::isWindow(platform::Hwnd h) {
  return IsWindow(toHwnd(h)) != 0;
}

bool Win32Windows::isVisible(platform::Hwnd h) {
  return IsWindowVisible(toHwnd(h)) != 0;
}

bool Win32Windows::isIconic(platform::Hwnd h) {
  return IsIconic(toHwnd(h)) != 0;
}

std::string Win32Windows::className(platform::Hwnd h, std::size_t maxUnits) {
  auto buffer = textBuffer(maxUnits);
  const int len = GetClassNameW(toHwnd(h), buffer.data(), bufferCount(buffer));
  return len > 0 ? bufferText(buffer, static_cast<std::size_t>(len), maxUnits) : std::string();
}

std::string Win32Windows::windowText(platform::Hwnd h, std::size_t maxUnits) {
  auto buffer = textBuffer(maxUnits);
  const int len = GetWindowTextW(toHwnd(h), buffer.data(), bufferCount(buffer));
  return len > 0 ? bufferText(buffer, static_cast<std::size_t>(len), maxUnits) : std::string();
}

platform::Rect Win32Windows::windowRect(platform::Hwnd h) {
  RECT r{};
  // A window that has gone away gives a default Rect; callers get no separate sign of the failure.
  if (!GetWindowRect(toHwnd(h), &r)) return {};
  return fromRect(r);
}

platform::ProcessId Win32Windows::windowProcessId(platform::Hwnd h) {
  // Stays 0 when the handle is not a window's, as the system then leaves the variable unchanged.
  DWORD pid = 0;
  GetWindowThreadProcessId(toHwnd(h), &pid);
  return pid;
}

platform::ThreadId Win32Windows::windowThreadId(platform::Hwnd h) {
  return GetWindowThreadProcessId(toHwnd(h), nullptr);
}

platform::Hwnd Win32Windows::getParent(platform::Hwnd h) {
  return fromHwnd(GetParent(toHwnd(h)));
}

platform::Hwnd Win32Windows::getWindow(platform::Hwnd h, platform::GetWindowCmd cmd) {
  return fromHwnd(GetWindow(toHwnd(h), getWindowFlag(cmd)));
}

platform::Hwnd Win32Windows::foregroundWindow() {
  return fromHwnd(GetForegroundWindow());
}

platform::Hwnd Win32Windows::findWindow(const std::optional<std::string>& className,
                                        const std::optional<std::string>& title) {
  const auto cls = toWideOpt(className);
  const auto text = toWideOpt(title);
  return fromHwnd(FindWindowW(ptrOrNull(cls), ptrOrNull(text)));
}

platform::Hwnd Win32Windows::findWindowEx(platform::Hwnd parent, platform::Hwnd childAfter,
                                          const std::optional<std::string>& className,
                                          const std::optional<std::string>& title) {
  const auto cls = toWideOpt(className);
  const auto text = toWideOpt(title);
  // A null parent searches the desktop's children, and a null childAfter starts with the first.
  // Passing the last hit as childAfter continues the search behind it.
  return fromHwnd(FindWindowExW(toHwnd(parent), toHwnd(childAfter), ptrOrNull(cls), ptrOrNull(text)));
}

void Win32Windows::enumChildWindows(platform::Hwnd parent, const std::function<bool(platform::Hwnd)>& visit) {
  // The address of this local travels through the system as LPARAM; it stays valid because
  // EnumChildWindows makes its calls to visitChild before it returns. The walk includes children
  // of children.
  ChildVisit state{visit, nullptr};
  EnumChildWindows(toHwnd(parent), &visitChild, reinterpret_cast<LPARAM>(&state));
  if (state.error) std::rethrow_exception(state.error);
}

bool Win32Windows::postMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) {
  // Only queues the message; the window procedure does not run here, so there is nothing to
  // rethrow.
  return PostMessageW(toHwnd(h), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
}

std::int64_t Win32Windows::sendMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t lParam) {
  const LRESULT r =
      SendMessageW(toHwnd(h), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  procErrors_.rethrowParked();
  return r;
}

std::int64_t Win32Windows::sendSetText(platform::Hwnd h, const std::string& text) {
  // Must live until SendMessageW returns, which is after the window has handled the text.
  const std::wstring wide = toWide(text);
  const LRESULT r =
      SendMessageW(toHwnd(h), WM_SETTEXT, kSetTextLength, reinterpret_cast<LPARAM>(wide.c_str()));
  procErrors_.rethrowParked();
  return r;
}

bool Win32Windows::postSetText(platform::Hwnd h, const std::string& text) {
  // The system refuses to post WM_SETTEXT (ERROR_MESSAGE_SYNC_ONLY), so the
  // buffer is never read after this call returns.
  const std::wstring wide = toWide(text);
  return PostMessageW(toHwnd(h), WM_SETTEXT, kSetTextLength, reinterpret_cast<LPARAM>(wide.c_str())) != 0;
}

std::string Win32Windows::sendGetText(platform::Hwnd h, std::size_t maxUnits) {
  auto buffer = textBuffer(maxUnits);
  // The count for WM_GETTEXT includes the terminating zero, so a buffer of maxUnits + 1 leaves
  // room for maxUnits.
  const LRESULT len = SendMessageW(toHwnd(h), WM_GETTEXT, static_cast<WPARAM>(buffer.size()),
                                   reinterpret_cast<LPARAM>(buffer.data()));
  procErrors_.rethrowParked();
  return len > 0 ? bufferText(buffer, static_cast<std::size_t>(len), maxUnits) : std::string();
}

bool Win32Windows::showWindow(platform::Hwnd h, int cmd) {
  return ShowWindow(toHwnd(h), cmd) != 0;
}

bool Win32Windows::bringWindowToTop(platform::Hwnd h) {
  return BringWindowToTop(toHwnd(h)) != 0;
}

bool Win32Windows::setForegroundWindow(platform::Hwnd h) {
  return SetForegroundWindow(toHwnd(h)) != 0;
}

platform::Hwnd Win32Windows::setActiveWindow(platform::Hwnd h) {
  return fromHwnd(SetActiveWindow(toHwnd(h)));
}

bool Win32Windows::makeNotTopmost(platform::Hwnd h, bool show) {
  // These flags make the system ignore the four zeros, so position and size stay; without
  // SWP_SHOWWINDOW the visibility stays too.
  const UINT flags = SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : 0u);
  return SetWindowPos(toHwnd(h), HWND_NOTOPMOST, 0, 0, 0, 0, flags) != 0;
}

std::int32_t Win32Windows::screenWidth() {
  return GetSystemMetrics(SM_CXSCREEN);
}

std::int32_t Win32Windows::screenHeight() {
  return GetSystemMetrics(SM_CYSCREEN);
}

std::int32_t Win32Windows::screenDpi() {
  ScreenDc dc;
  // Without a device context the answer is 96, the value of an unscaled screen.
  return dc.get() ? GetDeviceCaps(dc.get(), LOGPIXELSX) : USER_DEFAULT_SCREEN_DPI;
}

platform::Rect Win32Windows::workArea() {
  RECT r{};
  // The work area is the primary screen without the taskbar; if the system does not give it, the
  // whole screen stands in.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return {0, 0, screenWidth(), screenHeight()};
  return fromRect(r);
}

platform::Hwnd Win32Windows::createWindow(const platform::WindowSpec& setup, platform::IWindowProc* proc) {
  const std::wstring cls = toWide(setup.className);
  const std::wstring title = toWide(setup.title);
  // CreateWindowExW finds the class by its name, so the registration has to come first.
  classes_.ensureRegistered(cls);
  // Passed by address as the creation parameter. The local dies with this method, so a window
  // procedure may use it only while CreateWindowExW runs.
  auto params = classes_.paramsFor(proc);
  const DWORD style = WS_OVERLAPPEDWINDOW | (setup.visible ? WS_VISIBLE : 0u);
  const HWND h = CreateWindowExW(0, cls.c_str(), title.c_str(), style, setup.rect.Left, setup.rect.Top,
                                 setup.rect.width(), setup.rect.height(), toHwnd(setup.owner), nullptr,
                                 GetModuleHandleW(nullptr), &params);
  // Saved at once, because rethrowParked makes further calls that could change the last error. A
  // parked exception goes out before the Win32Error, as it may be the very reason why the creation
  // failed.
  const DWORD error = GetLastError();
  procErrors_.rethrowParked();
  if (!h) throw Win32Error("CreateWindowExW", error);
  return fromHwnd(h);
}

void Win32Windows::destroyWindow(platform::Hwnd h) {
  // The system sends WM_DESTROY to the window inside this call, and only the thread that created
  // the window can destroy it.
  DestroyWindow(toHwnd(h));
  procErrors_.rethrowParked();
}

bool Win32Windows::setWindowText(platform::Hwnd h, const std::string& text) {
  const BOOL ok = SetWindowTextW(toHwnd(h), toWide(text).c_str());
  procErrors_.rethrowParked();
  return ok != 0;
}

bool Win32Windows::moveWindow(platform::Hwnd h, const platform::Rect& r) {
  const BOOL ok = MoveWindow(toHwnd(h), r.Left, r.Top, r.width(), r.height(), TRUE);
  procErrors_.rethrowParked();
  return ok != 0;
}

bool Win32Windows::setTimer(platform::Hwnd h, std::uintptr_t id, std::uint32_t ms) {
  // Without a callback the ticks come as WM_TIMER through the message queue, so they need a
  // running message loop. Using an id again for the same window replaces its timer.
  return SetTimer(toHwnd(h), id, ms, nullptr) != 0;
}

bool Win32Windows::killTimer(platform::Hwnd h, std::uintptr_t id) {
  // A WM_TIMER that is already in the queue is not taken back, so a tick can still arrive
  // afterwards.
  return KillTimer(toHwnd(h), id) != 0;
}

}  // namespace fetchora::win32
