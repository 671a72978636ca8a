#include "core/runtime.h"

namespace fetchora::core {

using namespace platform;

Runtime::Runtime(Platform& os)
    : os(os),
      uiThread(os.threads().currentThreadId()),
      workLock(os.threads().createLock()),
      NotHasFileList(os.threads()),
      log(os, uiThread),
      notices(os) {}

void AddLog(Runtime& rt, const std::string& text, int channel) {
  rt.log.add(text, channel);
}

namespace {

// Serves every message now in the UI thread's queue. False when WM_QUIT was
// met (it is put back for the main loop).
bool ServeQueue(IThreads& threads) {
  Msg m;
  while (threads.peekMessage(m, true)) {
    if (m.message == wm::kQuit) {
      threads.postQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    threads.dispatchMessage(m);
  }
  return true;
}

// How often the UI thread asks for the work lock again.
constexpr std::int32_t kUiLockPollMs = 20;

}  // namespace

void Delay(Runtime& rt, std::int32_t ms) {
  if (ms <= 0) return;
  IThreads& threads = rt.os.threads();
  if (!rt.onUiThread()) {
    // A worker only lets the time pass: its queued requests stay queued.
    rt.os.clock().sleep(static_cast<std::uint32_t>(ms));
    return;
  }
  // An event of our own that nothing signals: only input or the time limit
  // ends a wait.
  auto never = threads.createEvent(true, false);
  const std::uint32_t deadline = rt.os.clock().tickCount() + static_cast<std::uint32_t>(ms);
  std::int32_t remaining = ms;
  while (remaining > 0) {
    const std::uint32_t r = threads.msgWaitForEvent(never.get(), static_cast<std::uint32_t>(remaining));
    if (r == wait::kTimeout || r == wait::kFailed) break;
    if (!ServeQueue(threads)) break;
    remaining = static_cast<std::int32_t>(deadline - rt.os.clock().tickCount());
  }
}

UiWorkLock::UiWorkLock(Runtime& rt) : rt_(rt) {
  platform::IClock& clock = rt_.os.clock();
  while (!rt_.workLock->tryLock()) {
    const std::uint32_t before = clock.tickCount();
    Delay(rt_, kUiLockPollMs);
    // A quit met in the queue ends the serving early: the time passes all the same.
    const std::uint32_t served = clock.tickCount() - before;
    if (served < kUiLockPollMs) clock.sleep(kUiLockPollMs - served);
  }
}

UiWorkLock::~UiWorkLock() {
  rt_.workLock->unlock();
}

void BringWindowFront(Runtime& rt, Hwnd h) {
  IWindows& w = rt.os.windows();
  if (!w.isWindow(h)) return;
  if (w.isIconic(h)) w.showWindow(h, sw::kRestore);
  w.bringWindowToTop(h);
  w.setForegroundWindow(h);
  w.setActiveWindow(h);
}

}  // namespace fetchora::core
