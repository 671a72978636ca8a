// Windows of every program through user32, and the program's own windows.
#pragma once

#include "platform/win32/own_window_class.h"
#include "platform/win32/window_proc_errors.h"
#include "platform/window_system.h"

namespace fetchora::win32 {

// Holds no list of windows: callers keep the handles, and a handle may stop being valid between
// two calls, because other programs close their windows on their own.
class Win32Windows : public platform::IWindows {
 public:
  // The error store is kept by reference and has to outlive this object. The window classes are
  // given the same one, so what is parked there can be found here.
  explicit Win32Windows(WindowProcErrors& procErrors) : procErrors_(procErrors), classes_(procErrors) {}

  bool isWindow(platform::Hwnd h) override;
  bool isVisible(platform::Hwnd h) override;
  bool isIconic(platform::Hwnd h) override;
  // maxUnits counts UTF-16 units, not bytes: 10 Cyrillic letters fit into 10 units and come back
  // as 20 bytes of UTF-8.
  std::string className(platform::Hwnd h, std::size_t maxUnits) override;
  // Cannot read the text of controls in other processes; sendGetText asks the window itself and
  // can.
  std::string windowText(platform::Hwnd h, std::size_t maxUnits) override;
  platform::Rect windowRect(platform::Hwnd h) override;
  platform::ProcessId windowProcessId(platform::Hwnd h) override;
  platform::ThreadId windowThreadId(platform::Hwnd h) override;
  // For a top-level popup window the system answers with its owner.
  platform::Hwnd getParent(platform::Hwnd h) override;
  platform::Hwnd getWindow(platform::Hwnd h, platform::GetWindowCmd cmd) override;
  platform::Hwnd foregroundWindow() override;
  platform::Hwnd findWindow(const std::optional<std::string>& className,
                            const std::optional<std::string>& title) override;
  platform::Hwnd findWindowEx(platform::Hwnd parent, platform::Hwnd childAfter,
                              const std::optional<std::string>& className,
                              const std::optional<std::string>& title) override;
  void enumChildWindows(platform::Hwnd parent, const std::function<bool(platform::Hwnd)>& visit) override;

  bool postMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                   std::int64_t lParam) override;
  // Waits without a time limit until the window has answered, so a hung program holds the calling
  // thread.
  std::int64_t sendMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                           std::int64_t lParam) override;
  std::int64_t sendSetText(platform::Hwnd h, const std::string& text) override;
  bool postSetText(platform::Hwnd h, const std::string& text) override;
  std::string sendGetText(platform::Hwnd h, std::size_t maxUnits) override;

  // Tells whether the window was visible before, not whether the call worked.
  bool showWindow(platform::Hwnd h, int cmd) override;
  bool bringWindowToTop(platform::Hwnd h) override;
  bool setForegroundWindow(platform::Hwnd h) override;
  // Returns the window that was active before.
  platform::Hwnd setActiveWindow(platform::Hwnd h) override;
  bool makeNotTopmost(platform::Hwnd h, bool show) override;

  std::int32_t screenWidth() override;
  std::int32_t screenHeight() override;
  std::int32_t screenDpi() override;
  platform::Rect workArea() override;

  platform::Hwnd createWindow(const platform::WindowSpec& setup, platform::IWindowProc* proc) override;
  void destroyWindow(platform::Hwnd h) override;
  bool setWindowText(platform::Hwnd h, const std::string& text) override;
  bool moveWindow(platform::Hwnd h, const platform::Rect& r) override;
  bool setTimer(platform::Hwnd h, std::uintptr_t id, std::uint32_t ms) override;
  bool killTimer(platform::Hwnd h, std::uintptr_t id) override;

 private:
  WindowProcErrors& procErrors_;
  OwnWindowClasses classes_;
};

}  // namespace fetchora::win32
