/*
 * Checks the clock, synthetic input, worker threads, events and locks against the running desktop.
 * checkThreads goes through its three helpers in turn, and checkInput ends with checkInputBox.
 * Several checks use the calling thread's own message queue, so messages left there by one step
 * can change the result of a later one. checkInput also moves the real cursor and presses a real
 * key, which it lets go again.
 */
#include <windows.h>

#include <atomic>
#include <optional>
#include <string>

#include "platform/win32/hwnd.h"
#include "smoke_groups.h"

namespace fetchora::win32::smoke {

namespace wait = platform::wait;

void checkClock(Win32Platform& os, Checks& c) {
  auto& clock = os.clock();
  const auto before = clock.tickCount();
  clock.sleep(50);
  const auto elapsed = platform::ticksBetween(before, clock.tickCount());
  // Never early by more than the tick count's own step (the system's timer
  // advances it 10 to 16 ms at a time); late only as far as a loaded machine
  // makes it.
  c.expect("clock: sleep(50) lets 34 ms to 10 s pass (" + std::to_string(elapsed) + " ms)",
           elapsed >= 34 && elapsed < 10000);
  const auto now = clock.localTime();
  c.expect("clock: local time is a plausible date",
           now.Year >= 2020 && now.Month >= 1 && now.Month <= 12 && now.DayOfWeek >= 0 && now.DayOfWeek <= 6);
}

namespace {

// A window that draws its input box itself has nothing to read; one with an
// edit child gives that child's text.
void checkInputBox(platform::IInput& input, Checks& c) {
  // Both windows lack WS_VISIBLE, so nothing shows on the screen. The first has no child yet,
  // which is the case where no text may come back.
  HWND chat = CreateWindowExW(0, L"STATIC", L"chat", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  c.expect("input: no input box to read without an edit child", !input.inputBoxText(fromHwnd(chat)));
  // ES_MULTILINE makes the control take text with a line break; the \r\n must come back unchanged.
  HWND box = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_MULTILINE, 0, 0, 200, 50, chat, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  SetWindowTextW(box, L"你好\r\nMorvane");
  c.expect("input: the edit child's text read back",
           input.inputBoxText(fromHwnd(chat)) == std::optional<std::string>("你好\r\nMorvane"));
  // Destroying the parent destroys the edit child with it.
  DestroyWindow(chat);
}

}  // namespace

void checkInput(Win32Platform& os, Checks& c) {
  auto& input = os.input();
  c.expect("input: scan code of Return", input.scanCode(platform::vk::kReturn) == 0x1C);
  c.expect("input: the input desktop is the user's", input.inputDesktopIsUsers());
  input.setCursorPos({123, 45});
  c.expect("input: cursor moved", input.cursorPos() == platform::Point{123, 45});
  const auto before = os.clock().tickCount();
  // The key goes down for the whole desktop, so the matching keyUp below must follow or Shift
  // stays held for other programs too.
  input.keyDown(platform::vk::kShift);
  os.clock().sleep(50);
  // Windows updates a thread's own key state as the thread takes key messages from its queue. The
  // sleep lets the message arrive and the loop takes it out; without them isKeyDown could still
  // see the old state.
  platform::Msg m;
  while (os.threads().peekMessage(m, true)) os.threads().dispatchMessage(m);
  c.expect("input: Shift held", input.isKeyDown(platform::vk::kShift));
  c.expect("input: Shift held on the whole desktop", input.isKeyDownGlobally(platform::vk::kShift));
  input.keyUp(platform::vk::kShift);
  os.clock().sleep(50);
  while (os.threads().peekMessage(m, true)) os.threads().dispatchMessage(m);
  c.expect("input: Shift released", !input.isKeyDown(platform::vk::kShift));
  // The tick was taken before the key press, so a last input within 5 s of it fits the synthetic
  // key.
  c.expect("input: last input is the synthetic key",
           platform::ticksBetween(before, input.lastInputTick()) < 5000);
  checkInputBox(input, c);
}

namespace {

void checkPostedThreadMessage(Win32Platform& os, Checks& c) {
  auto& threads = os.threads();
  constexpr std::uint32_t kRequest = platform::wm::kUser + 0x16;
  // The first argument selects manual reset and the second the starting state, as checkEvents
  // shows with its auto-reset and its already signalled event.
  auto answered = threads.createEvent(true, false);
  std::atomic<std::uint64_t> received{0};
  auto worker = threads.start("smoke-worker", [&] {
    platform::Msg m;
    // Messages other than kRequest are dropped and the wait goes on; the worker ends once it has
    // answered.
    while (threads.getMessage(m)) {
      if (m.message == kRequest) {
        // The value is stored before the event is set, so the checking thread reads 42 once its
        // wait succeeds.
        received = m.wParam;
        answered->set();
        return;
      }
    }
  });
  // Posted at once: the worker's queue exists before start() returns.
  c.expect("threads: post right after start", threads.postThreadMessage(worker->id(), kRequest, 42, 0));
  c.expect("threads: worker answers", answered->wait(5000) == wait::kObject0);
  c.expect("threads: worker got wParam", received == 42);
  // The worker uses answered and received by reference, so it has to end before they go out of
  // scope. The join also makes the following checks on an ended thread certain.
  worker->join();
  c.expect("threads: finished after join", worker->finished());
  c.expect("threads: post to an ended thread fails",
           !threads.postThreadMessage(worker->id(), kRequest, 0, 0));
  c.expect("threads: ... with ERROR_INVALID_THREAD_ID",
           threads.lastError() == platform::err::kInvalidThreadId);
}

void checkEvents(Win32Platform& os, Checks& c) {
  auto& threads = os.threads();
  auto autoReset = threads.createEvent(false, false);
  c.expect("event: unset times out", autoReset->wait(0) == wait::kTimeout);
  autoReset->set();
  c.expect("event: set is signalled", autoReset->wait(0) == wait::kObject0);
  // The successful wait before this one used up the signal, so the same event now times out.
  c.expect("event: auto-reset after one wait", autoReset->wait(0) == wait::kTimeout);

  auto manual = threads.createEvent(true, true);
  c.expect("msgWait: signalled event is object 0",
           threads.msgWaitForEvent(manual.get(), 1000) == wait::kObject0);
  // With the event unset and no new input, only the time-out can end the next wait. A signalled
  // event would hide the message results that follow.
  manual->reset();
  c.expect("msgWait: quiet queue times out", threads.msgWaitForEvent(manual.get(), 20) == wait::kTimeout);
  threads.postThreadMessage(threads.currentThreadId(), platform::wm::kUser, 0, 0);
  c.expect("msgWait: new input is object 0 + 1",
           threads.msgWaitForEvent(manual.get(), 1000) == wait::kObject0 + 1);
  // The first message is still queued but may no longer count as new input, so the second wait
  // gets a message of its own.
  threads.postThreadMessage(threads.currentThreadId(), platform::wm::kUser, 0, 0);
  c.expect("msgWait without an event: input is object 0 + 1",
           threads.msgWaitForEvent(nullptr, 1000) == wait::kObject0 + 1);
  platform::Msg m;
  int drained = 0;
  while (threads.peekMessage(m, true)) ++drained;
  // No wait above takes a message out, so both are still here. One left over from earlier would
  // make the count 3 and fail the check.
  c.expect("peek: both posted messages were queued", drained == 2);
}

void checkLockAndErrors(Win32Platform& os, Checks& c) {
  auto& threads = os.threads();
  auto lock = threads.createLock();
  lock->lock();
  lock->lock();  // recursive
  lock->unlock();
  lock->unlock();
  // Reaching this line is the proof: a lock that its owner cannot take twice would block at the
  // second lock().
  c.expect("lock: recursive lock and unlock", true);
  const auto text = threads.errorText(platform::err::kFileNotFound);
  // System error texts usually end in a line break, which must be gone. The emptiness test comes
  // first because back() needs at least one character.
  c.expect("errorText: text without line break", !text.empty() && text.back() != '\n' && text.back() != '\r');
}

}  // namespace

void checkThreads(Win32Platform& os, Checks& c) {
  checkPostedThreadMessage(os, c);
  checkEvents(os, c);
  checkLockAndErrors(os, c);
}

}  // namespace fetchora::win32::smoke
