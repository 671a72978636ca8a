/*
 * Tests windows, the tray icon, system queries and accessibility on windows that this process
 * creates. CountingProc receives their messages and gives answers that the checks can recognise,
 * while pumpUntilTick serves the queue so that timer messages reach it. Each CountingProc has to
 * outlive its window, so the window is destroyed before the function returns. checkAccessibility
 * also runs checkRemoteAccessibility while COM is still initialised.
 */
#include <stdexcept>

#include "smoke_groups.h"

namespace fetchora::win32::smoke {

namespace {

constexpr std::uint32_t kAsk = platform::wm::kUser + 5;
constexpr std::uint32_t kThrow = platform::wm::kUser + 6;
constexpr std::uintptr_t kTimerId = 7;

class CountingProc : public platform::IWindowProc {
 public:
  std::int64_t onMessage(platform::Hwnd, std::uint32_t message, std::uint64_t wParam, std::int64_t) override {
    // Both the message and the id must match, so timers with another id do not count.
    if (message == platform::wm::kTimer && wParam == kTimerId) ++timerTicks;
    // Doubling proves that wParam went in and the result came out: 21 must give 42.
    if (message == kAsk) return static_cast<std::int64_t>(wParam) * 2;
    if (message == kThrow) throw std::runtime_error("from the window procedure");
    return 0;
  }
  int timerTicks = 0;
};

// Serves the queue until the proc saw a timer tick or the time is up.
void pumpUntilTick(Win32Platform& os, CountingProc& proc, std::uint32_t limitMs) {
  auto& threads = os.threads();
  const auto start = os.clock().tickCount();
  // Ends on the first tick or when the limit has passed; the caller tells which by looking at
  // timerTicks.
  while (proc.timerTicks == 0 && platform::ticksBetween(start, os.clock().tickCount()) < limitMs) {
    // Waits at most 50 ms at a time, so the time limit is looked at again even when no message
    // comes.
    threads.msgWaitForEvent(nullptr, 50);
    platform::Msg m;
    while (threads.peekMessage(m, true)) threads.dispatchMessage(m);
  }
}

void checkTray(Win32Platform& os, Checks& c, platform::Hwnd owner) {
  auto& tray = os.tray();
  c.expect("tray: icon added", tray.add(owner, platform::wm::kUser + 9, "Morvane软件 -Fetchora", 1));
  c.expect("tray: icon changed", tray.setIcon(0));
  c.expect("tray: balloon", tray.balloon("Fetchora", "提示", 10));
  tray.remove();
  // Once the icon is gone a balloon has nothing to attach to and must report failure.
  c.expect("tray: no balloon after removal", !tray.balloon("Fetchora", "x", 1));
}

}  // namespace

void checkWindows(Win32Platform& os, Checks& c) {
  auto& w = os.windows();
  CountingProc proc;
  platform::WindowSpec setup{"FetchoraSmokeWindow", "Fetchora测试窗口", {10, 10, 310, 210}, 0, false};
  const auto h = w.createWindow(setup, &proc);
  c.expect("windows: created", w.isWindow(h) && !w.isVisible(h));
  c.expect("windows: class name", w.className(h) == "FetchoraSmokeWindow");
  c.expect("windows: text", w.windowText(h) == "Fetchora测试窗口");
  // The limit counts UTF-16 units and not the bytes of the UTF-8 result: 8 letters and 2 Chinese
  // characters make 10. The next check stops one character earlier, at 9.
  c.expect("windows: text cut to 10 units", w.windowText(h, 10) == "Fetchora测试");
  c.expect("windows: WM_GETTEXT cut to 9 units", w.sendGetText(h, 9) == "Fetchora测");
  c.expect("windows: own process", w.windowProcessId(h) == os.system().currentProcessId());
  c.expect("windows: send reaches the proc", w.sendMessage(h, kAsk, 21, 0) == 42);
  try {
    // The exception starts inside the window procedure and has to come out of sendMessage with its
    // type kept.
    w.sendMessage(h, kThrow, 0, 0);
    c.expect("windows: proc exception comes back", false);
  } catch (const std::runtime_error&) {
    c.expect("windows: proc exception comes back", true);
  }
  c.expect("windows: sendSetText", w.sendSetText(h, "新标题") != 0 && w.windowText(h) == "新标题");
  // Windows refuses to post system messages that carry pointers, since the text could be gone
  // before the message is handled.
  c.expect("windows: postSetText is refused", !w.postSetText(h, "x"));
  // The title was changed just above, so the search goes by class alone.
  c.expect("windows: found by class", w.findWindow(std::string("FetchoraSmokeWindow"), std::nullopt) == h);
  c.expect("windows: timer set", w.setTimer(h, kTimerId, 10));
  // Nothing else serves the queue here, so without this call the timer messages would never reach
  // the proc.
  pumpUntilTick(os, proc, 5000);
  c.expect("windows: timer ticks", proc.timerTicks > 0);
  c.expect("windows: timer killed", w.killTimer(h, kTimerId));
  c.expect("windows: move",
           w.moveWindow(h, {20, 30, 220, 130}) && w.windowRect(h) == platform::Rect{20, 30, 220, 130});
  // The icon belongs to this window, so the tray is tested and the icon removed before the window
  // is destroyed.
  checkTray(os, c, h);
  w.destroyWindow(h);
  c.expect("windows: destroyed", !w.isWindow(h));
  c.expect("windows: screen size", w.screenWidth() > 0 && w.screenHeight() > 0 && w.screenDpi() > 0);
}

void checkSystem(Win32Platform& os, Checks& c) {
  auto& sys = os.system();
  const auto pid = sys.currentProcessId();
  const auto processes = sys.processList();
  bool self = false;
  // An empty list result leaves self false, so it counts as a failure below.
  if (processes) {
    for (const auto& p : *processes) self = self || p.pid == pid;
  }
  c.expect("system: own process listed", self);
  const auto image = sys.ownImagePath();
  // The length test comes first because size() - 4 would wrap around for a shorter path.
  c.expect("system: own image path", image.size() > 4 && image.substr(image.size() - 4) == ".exe");
  c.expect("system: own image through OpenProcess", sys.processImagePath(pid) == image);
  c.expect("system: missing variable", !sys.environment("FETCHORA_SMOKE_NO_SUCH_VARIABLE").has_value());
  // The text is plain ASCII, so the round trip holds whatever the system's ANSI code page is.
  c.expect("system: ANSI round trip", sys.ansiToUtf8(sys.utf8ToAnsi("Fetchora 15.11")) == "Fetchora 15.11");
  c.expect("system: time format", !sys.longTimeFormat().empty());
  auto mutex = sys.createNamedMutex("FetchoraSmokeMutex");
  // A zero wait succeeds only if no other process holds the mutex, so a second run at the same
  // moment could fail here.
  c.expect("system: own named mutex taken", mutex->wait(0) == platform::wait::kObject0);
  auto library = sys.loadLibrary("oleacc.dll");
  c.expect("system: library with DllRegisterServer", library && library->hasEntry("DllRegisterServer"));
  c.expect("system: missing library", sys.loadLibrary("fetchora-no-such.dll") == nullptr);
}

void checkAccessibility(Win32Platform& os, Checks& c) {
  auto& acc = os.accessibility();
  c.expect("acc: CoInitializeEx", platform::hr::succeeded(acc.coInitialize()));
  auto& w = os.windows();
  CountingProc proc;
  const auto h = w.createWindow({"FetchoraSmokeWindow", "acc", {0, 0, 200, 100}, 0, true}, &proc);
  {
    // The block drops the client object before its window is destroyed and COM is shut down.
    std::shared_ptr<platform::IAccObject> client;
    const auto hr = acc.objectFromWindow(h, platform::acc::kObjIdClient, client);
    c.expect("acc: client object of own window", hr == platform::hr::kOk && client);
    if (client) {
      platform::AccVariant role;
      const auto rhr = client->role(platform::AccVariant::integer(platform::acc::kChildIdSelf), role);
      c.expect("acc: client role is ROLE_SYSTEM_CLIENT",
               rhr == platform::hr::kOk && role.isInt() && role.i == 10);
      // Starting at -1 makes the check fail if the call reports success without writing a count.
      std::int32_t count = -1;
      c.expect("acc: child count", client->childCount(count) == platform::hr::kOk && count >= 0);
    }
  }
  // The wording depends on the system language, so only its presence is checked.
  c.expect("acc: role text of a link", !acc.roleText(platform::acc::kRoleLink).empty());
  w.destroyWindow(h);
  // Must stay ahead of coUninitialize, because the remote objects need COM on this thread.
  checkRemoteAccessibility(os, c);
  acc.coUninitialize();
}

}  // namespace fetchora::win32::smoke
