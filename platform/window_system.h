// Windows of every program on the desktop: inspection, messages, activation;
// and the program's own windows with their procedures and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::platform {

enum class GetWindowCmd { First, Last, Next, Prev, Owner, Child };

// Receives the messages of a window the program created.
class IWindowProc {
 public:
  virtual ~IWindowProc() = default;
  virtual std::int64_t onMessage(Hwnd hwnd, std::uint32_t message, std::uint64_t wParam,
                                 std::int64_t lParam) = 0;
};

struct WindowSpec {
  std::string className;
  std::string title;
  Rect rect;
  Hwnd owner = 0;
  bool visible = true;
};

class IWindows {
 public:
  virtual ~IWindows() = default;

  // --- any window -------------------------------------------------------
  virtual bool isWindow(Hwnd h) = 0;
  virtual bool isVisible(Hwnd h) = 0;
  virtual bool isIconic(Hwnd h) = 0;
  // Class name and window text, cut to `maxUnits` UTF-16 code units (the
  // buffer size less the terminating zero).
  virtual std::string className(Hwnd h, std::size_t maxUnits = 259) = 0;
  virtual std::string windowText(Hwnd h, std::size_t maxUnits = 259) = 0;
  virtual Rect windowRect(Hwnd h) = 0;
  virtual ProcessId windowProcessId(Hwnd h) = 0;
  virtual ThreadId windowThreadId(Hwnd h) = 0;
  // GetParent: the parent of a child window, the owner of an owned window.
  virtual Hwnd getParent(Hwnd h) = 0;
  virtual Hwnd getWindow(Hwnd h, GetWindowCmd cmd) = 0;
  virtual Hwnd foregroundWindow() = 0;
  // FindWindowW; std::nullopt stands for a NULL argument (no filter).
  virtual Hwnd findWindow(const std::optional<std::string>& className,
                          const std::optional<std::string>& title) = 0;
  virtual Hwnd findWindowEx(Hwnd parent, Hwnd childAfter, const std::optional<std::string>& className,
                            const std::optional<std::string>& title) = 0;
  // EnumChildWindows: every descendant, depth first; stops when `visit`
  // returns false.
  virtual void enumChildWindows(Hwnd parent, const std::function<bool(Hwnd)>& visit) = 0;

  virtual bool postMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) = 0;
  virtual std::int64_t sendMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam,
                                   std::int64_t lParam) = 0;
  // WM_SETTEXT sent with the text; the result of the message.
  virtual std::int64_t sendSetText(Hwnd h, const std::string& text) = 0;
  // WM_SETTEXT posted; the system refuses to post a message that carries a
  // pointer, so on Windows this fails (false) as the real call does.
  virtual bool postSetText(Hwnd h, const std::string& text) = 0;
  // WM_GETTEXT sent with a buffer of `maxUnits` + 1 code units.
  virtual std::string sendGetText(Hwnd h, std::size_t maxUnits = 259) = 0;

  virtual bool showWindow(Hwnd h, int cmd) = 0;
  virtual bool bringWindowToTop(Hwnd h) = 0;
  virtual bool setForegroundWindow(Hwnd h) = 0;
  virtual Hwnd setActiveWindow(Hwnd h) = 0;
  // SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE [| SWP_SHOWWINDOW]).
  virtual bool makeNotTopmost(Hwnd h, bool show) = 0;

  // GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN); the screen's logical DPI.
  virtual std::int32_t screenWidth() = 0;
  virtual std::int32_t screenHeight() = 0;
  virtual std::int32_t screenDpi() = 0;
  // The work area (SPI_GETWORKAREA).
  virtual Rect workArea() = 0;

  // --- the program's own windows ---------------------------------------
  // Creates a top-level window on the calling thread; its messages go to
  // `proc`, which must outlive the window.
  virtual Hwnd createWindow(const WindowSpec& setup, IWindowProc* proc) = 0;
  virtual void destroyWindow(Hwnd h) = 0;
  virtual bool setWindowText(Hwnd h, const std::string& text) = 0;
  virtual bool moveWindow(Hwnd h, const Rect& r) = 0;
  // SetTimer / KillTimer: WM_TIMER with wParam = id every `ms` milliseconds.
  virtual bool setTimer(Hwnd h, std::uintptr_t id, std::uint32_t ms) = 0;
  virtual bool killTimer(Hwnd h, std::uintptr_t id) = 0;
};

}  // namespace fetchora::platform
