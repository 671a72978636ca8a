// Threads, their message queues, events and locks.
//
// Everything the core holds across another platform call must be one of
// these objects (never a std::mutex or std::condition_variable): on the
// simulated desktop only these let the other threads run meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

namespace fetchora::platform {

// An event object (CreateEventW).
class IEvent {
 public:
  virtual ~IEvent() = default;
  virtual void set() = 0;
  virtual void reset() = 0;
  // WaitForSingleObject: wait::kObject0 when signalled, wait::kTimeout.
  virtual std::uint32_t wait(std::uint32_t timeoutMs) = 0;
};

// A recursive lock (a critical section). Usable with std::lock_guard.
class ILock {
 public:
  virtual ~ILock() = default;
  virtual void lock() = 0;
  // Takes the lock when no other thread holds it; false otherwise.
  virtual bool tryLock() = 0;
  virtual void unlock() = 0;
};

// A started thread. Destroying the handle does not stop or join the thread.
class IThread {
 public:
  virtual ~IThread() = default;
  virtual ThreadId id() const = 0;
  // Waits until the thread's body has returned.
  virtual void join() = 0;
  virtual bool finished() const = 0;
};

class IThreads {
 public:
  virtual ~IThreads() = default;

  // Starts a thread running `body`. The thread has a message queue from its
  // first instruction on, so messages may be posted to it at once.
  virtual std::shared_ptr<IThread> start(std::string name, std::function<void()> body) = 0;
  virtual ThreadId currentThreadId() = 0;

  virtual std::unique_ptr<IEvent> createEvent(bool manualReset, bool initiallySet) = 0;
  virtual std::unique_ptr<ILock> createLock() = 0;

  // PostThreadMessageW. False when the thread does not exist or has ended;
  // lastError() then tells why.
  virtual bool postThreadMessage(ThreadId thread, std::uint32_t message, std::uint64_t wParam,
                                 std::int64_t lParam) = 0;
  // PeekMessageW(PM_REMOVE or PM_NOREMOVE) on the calling thread's queue.
  virtual bool peekMessage(Msg& out, bool remove) = 0;
  // GetMessageW: waits for a message; false for WM_QUIT.
  virtual bool getMessage(Msg& out) = 0;
  // TranslateMessage + DispatchMessageW for a message addressed to a window
  // of the calling thread. Thread messages are ignored.
  virtual void dispatchMessage(const Msg& msg) = 0;
  virtual void postQuitMessage(int exitCode) = 0;

  // MsgWaitForMultipleObjects(one handle or none, QS_ALLINPUT): wait::kObject0
  // when `event` is signalled, wait::kObject0 + 1 when new input arrived in the
  // calling thread's queue since it last looked, wait::kTimeout, wait::kFailed.
  virtual std::uint32_t msgWaitForEvent(IEvent* event, std::uint32_t timeoutMs) = 0;

  // GetLastError of the calling thread, as left by the last failing call.
  virtual std::uint32_t lastError() = 0;
  // FormatMessageW for a system error code, without the trailing line break.
  virtual std::string errorText(std::uint32_t code) = 0;
};

}  // namespace fetchora::platform
