/*
 * Wraps the system's threads, events, locks and message queues, converting between platform::Msg
 * and MSG at the border. A message loop takes a message with getMessage or peekMessage and hands
 * it to dispatchMessage on the same thread, where the window procedure runs. These three calls
 * then rethrow what a window procedure parked on that thread. msgWaitForEvent waits for an event
 * and for input together.
 */
#include "platform/win32/win32_threads.h"

#include <windows.h>

#include <stdexcept>

#include "platform/codes.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_event.h"
#include "platform/win32/win32_lock.h"
#include "platform/win32/win32_thread.h"

namespace fetchora::win32 {

namespace {

platform::Msg fromMsg(const MSG& m) {
  platform::Msg out;
  out.hwnd = fromHwnd(m.hwnd);
  out.message = m.message;
  out.wParam = m.wParam;
  out.lParam = m.lParam;
  return out;
}

MSG toMsg(const platform::Msg& m) {
  MSG out{};
  out.hwnd = toHwnd(m.hwnd);
  out.message = m.message;
  out.wParam = static_cast<WPARAM>(m.wParam);
  out.lParam = static_cast<LPARAM>(m.lParam);
  // platform::Msg carries neither time nor cursor position, so both come from the last message
  // this thread retrieved; they fit when dispatch follows retrieval directly.
  out.time = static_cast<DWORD>(GetMessageTime());
  const DWORD pos = GetMessagePos();
  // The cast to short keeps the sign: left of the primary screen a low word of 0xFFF6 is x = -10,
  // not 65526.
  out.pt.x = static_cast<short>(LOWORD(pos));
  out.pt.y = static_cast<short>(HIWORD(pos));
  return out;
}

}  // namespace

std::shared_ptr<platform::IThread> Win32Threads::start(std::string name, std::function<void()> body) {
  return Win32Thread::start(name, std::move(body));
}

platform::ThreadId Win32Threads::currentThreadId() {
  return GetCurrentThreadId();
}

std::unique_ptr<platform::IEvent> Win32Threads::createEvent(bool manualReset, bool initiallySet) {
  return std::make_unique<Win32Event>(manualReset, initiallySet);
}

std::unique_ptr<platform::ILock> Win32Threads::createLock() {
  return std::make_unique<Win32Lock>();
}

bool Win32Threads::postThreadMessage(platform::ThreadId thread, std::uint32_t message, std::uint64_t wParam,
                                     std::int64_t lParam) {
  return PostThreadMessageW(thread, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
}

bool Win32Threads::peekMessage(platform::Msg& out, bool remove) {
  MSG m{};
  const BOOL got = PeekMessageW(&m, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE);
  procErrors_.rethrowParked();  // sent messages are handled inside PeekMessageW
  if (!got) return false;
  out = fromMsg(m);
  return true;
}

bool Win32Threads::getMessage(platform::Msg& out) {
  MSG m{};
  const BOOL got = GetMessageW(&m, nullptr, 0, 0);
  procErrors_.rethrowParked();
  if (got == -1) throwLastError("GetMessageW");
  // WM_QUIT also fills out, with the exit code in wParam; the false returned for it tells the loop
  // to end.
  out = fromMsg(m);
  return got != 0;
}

void Win32Threads::dispatchMessage(const platform::Msg& msg) {
  // Messages posted to a thread have no window, so there is no procedure to call.
  if (msg.hwnd == 0) return;
  const MSG m = toMsg(msg);
  TranslateMessage(&m);
  DispatchMessageW(&m);
  procErrors_.rethrowParked();
}

void Win32Threads::postQuitMessage(int exitCode) {
  PostQuitMessage(exitCode);
}

std::uint32_t Win32Threads::msgWaitForEvent(platform::IEvent* event, std::uint32_t timeoutMs) {
  HANDLE handles[1] = {nullptr};
  DWORD count = 0;
  if (event) {
    auto* own = dynamic_cast<Win32Event*>(event);
    if (!own) throw std::invalid_argument("msgWaitForEvent: not an event of this platform");
    handles[0] = own->handle();
    count = 1;
  }
  // With an event, 0 past WAIT_OBJECT_0 is the event and 1 is input. Input that an earlier
  // peekMessage saw and left in the queue does not wake the wait, so empty the queue first.
  const DWORD r = MsgWaitForMultipleObjects(count, count ? handles : nullptr, FALSE, timeoutMs, QS_ALLINPUT);
  // Without an event, input is WAIT_OBJECT_0 + 0; callers always see it as
  // "one past the event".
  if (count == 0 && r == WAIT_OBJECT_0) return platform::wait::kObject0 + 1;
  return r;
}

std::uint32_t Win32Threads::lastError() {
  return GetLastError();
}

std::string Win32Threads::errorText(std::uint32_t code) {
  return systemErrorText(code);
}

}  // namespace fetchora::win32
