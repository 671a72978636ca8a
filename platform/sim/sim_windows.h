// IWindows on the window table: messages, activation, timers and the
// world's own calls to open and close windows of other programs.
#pragma once

#include "platform/sim/kernel.h"
#include "platform/sim/window_table.h"
#include "platform/sim/window_timers.h"
#include "platform/window_system.h"

namespace fetchora::sim {

struct ScreenOptions {
  std::int32_t width = 1920;
  std::int32_t height = 1080;
  std::int32_t dpi = 96;
  std::int32_t taskbarHeight = 40;
};

class SimWindows : public platform::IWindows {
 public:
  SimWindows(Kernel& kernel, ScreenOptions screen);

  // --- the world's side ----------------------------------------------
  // Opens a window of another program (or a system dialog); `activate`
  // makes it the foreground window.
  Hwnd open(SimWindow w, bool activate);
  // Destroys a window with its children and owned windows.
  void close(Hwnd h);
  WindowTable& table() { return table_; }
  // Delivers a message taken from a simulated thread's queue to its window.
  void dispatch(const platform::Msg& msg);

  // --- IWindows ----------------------------------------------------------
  bool isWindow(Hwnd h) override;
  bool isVisible(Hwnd h) override;
  bool isIconic(Hwnd h) override;
  std::string className(Hwnd h, std::size_t maxUnits) override;
  std::string windowText(Hwnd h, std::size_t maxUnits) override;
  Rect windowRect(Hwnd h) override;
  platform::ProcessId windowProcessId(Hwnd h) override;
  platform::ThreadId windowThreadId(Hwnd h) override;
  Hwnd getParent(Hwnd h) override;
  Hwnd getWindow(Hwnd h, platform::GetWindowCmd cmd) override;
  Hwnd foregroundWindow() override;
  Hwnd findWindow(const std::optional<std::string>& className,
                  const std::optional<std::string>& title) override;
  Hwnd findWindowEx(Hwnd parent, Hwnd childAfter, const std::optional<std::string>& className,
                    const std::optional<std::string>& title) override;
  void enumChildWindows(Hwnd parent, const std::function<bool(Hwnd)>& visit) override;
  bool postMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
  std::int64_t sendMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
  std::int64_t sendSetText(Hwnd h, const std::string& text) override;
  bool postSetText(Hwnd h, const std::string& text) override;
  std::string sendGetText(Hwnd h, std::size_t maxUnits) override;
  bool showWindow(Hwnd h, int cmd) override;
  bool bringWindowToTop(Hwnd h) override;
  bool setForegroundWindow(Hwnd h) override;
  Hwnd setActiveWindow(Hwnd h) override;
  bool makeNotTopmost(Hwnd h, bool show) override;
  std::int32_t screenWidth() override { return screen_.width; }
  std::int32_t screenHeight() override { return screen_.height; }
  std::int32_t screenDpi() override { return screen_.dpi; }
  Rect workArea() override;
  Hwnd createWindow(const platform::WindowSpec& setup, platform::IWindowProc* proc) override;
  void destroyWindow(Hwnd h) override;
  bool setWindowText(Hwnd h, const std::string& text) override;
  bool moveWindow(Hwnd h, const Rect& r) override;
  bool setTimer(Hwnd h, std::uintptr_t id, std::uint32_t ms) override;
  bool killTimer(Hwnd h, std::uintptr_t id) override;

 private:
  SimWindow* lookup(Hwnd h);  // sets ERROR_INVALID_WINDOW_HANDLE when gone
  void notifyGone(std::vector<SimWindow>& gone);
  bool matches(Hwnd h, const std::optional<std::string>& className, const std::optional<std::string>& title);

  Kernel& kernel_;
  ScreenOptions screen_;
  WindowTable table_;
  WindowTimers timers_;
};

}  // namespace fetchora::sim
