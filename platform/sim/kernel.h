// The simulated machine's scheduler: virtual time and cooperative threads.
//
// Every simulated thread is a real std::thread, but only one of them runs at
// a time: a thread runs until it blocks (sleep, wait, message wait, lock),
// then the kernel hands the baton to the next thread that can go on. When no
// thread can go on, virtual time jumps to the next deadline or scheduled
// world event. A sleep of 3000 ms therefore costs no real time, and a run is
// the same every time for the same inputs.
//
// World events (`at`) run between threads, on whichever real thread drives
// the kernel at that moment; they must not block.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"

namespace fetchora::sim {

using platform::Msg;
using platform::ProcessId;
using platform::ThreadId;

// Thrown out of every blocking call once the kernel halts, so that the
// threads of a finished run unwind. Deliberately not a std::exception: code
// that catches std::exception lets it through.
struct Halted {};

class Kernel;

// One simulated thread. Fields are guarded by the kernel's lock.
struct SimThread {
  enum class State { Ready, Running, Blocked, Done };
  ThreadId id = 0;
  ProcessId process = 0;
  std::string name;
  State state = State::Ready;
  std::condition_variable cv;
  std::function<bool()> ready;            // what a blocked thread waits for
  std::optional<std::uint64_t> deadline;  // virtual ms
  bool timedOut = false;
  // Its process was ended by force: it never runs again (Done, not unwound).
  bool killed = false;
  bool parked = false;  // a killed thread let go of the kernel for good
  // Message queue.
  std::deque<Msg> queue;
  std::uint64_t arrivals = 0;   // messages ever posted
  std::uint64_t seen = 0;       // `arrivals` when the thread last looked
  std::uint64_t postedDue = 0;  // virtual ms when the last delayed message arrives
  bool quitPosted = false;
  int quitCode = 0;
  std::uint32_t lastError = 0;
  std::thread real;
};

struct KernelOptions {
  // Tick count at virtual time 0 (lets tests start close to the wrap).
  std::uint32_t startTick = 1'000'000;
  // Simulated milliseconds per real millisecond; 0 runs as fast as possible.
  double speed = 0;
  // 0: threads take turns in a fixed round-robin order and posted messages
  // arrive at once. Any other value picks among the threads that can go on
  // by a generator seeded with it, and delays each message posted to another
  // thread by 0 to kMaxPostDelayMs; the same seed gives the same run.
  std::uint64_t interleaveSeed = 0;
};

// The longest delay of a posted message under an interleaving seed.
inline constexpr std::uint64_t kMaxPostDelayMs = 4;

class Kernel {
 public:
  enum class RunEnd { Finished, Idle, Until };

  explicit Kernel(KernelOptions options = {});
  ~Kernel();
  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;

  // --- driving --------------------------------------------------------
  // Starts `root` as a thread of `process` and drives the machine until
  // every thread has ended and no world event is left (Finished), until
  // nothing can ever happen again (Idle: threads wait for ever), or until
  // virtual time would pass `until` (Until; time then stands at `until`).
  // Call from a thread that is not simulated. May be called again to go on.
  RunEnd run(std::function<void()> root, ProcessId process, std::optional<std::uint64_t> until);
  RunEnd resume(std::optional<std::uint64_t> until);
  // Makes every blocked thread throw Halted and waits for all to end.
  void halt();
  // Ends every thread of `process` at once, as TerminateProcess does: none
  // of them runs another instruction of its own, so no destructor, handler
  // or cleanup of the program runs; each counts as ended from now on. Call
  // between threads (from a world event) or from another process's thread.
  void kill(ProcessId process);

  // --- time -----------------------------------------------------------
  std::uint64_t now() const;
  std::uint32_t tickCount() const;
  // Schedules a world event at virtual time `t` (not before now). Events
  // of the same time run in the order they were scheduled. Returns an id
  // for cancel().
  std::uint64_t at(std::uint64_t t, std::function<void()> fn);
  std::uint64_t after(std::uint64_t delayMs, std::function<void()> fn) {
    return at(now() + delayMs, std::move(fn));
  }
  void cancel(std::uint64_t eventId);

  // --- threads --------------------------------------------------------
  // A new thread, Ready at once; it runs when the current one blocks.
  SimThread& spawn(std::string name, ProcessId process, std::function<void()> body);
  // The simulated thread that is calling, or null for any other thread.
  SimThread* current() const;
  SimThread* find(ThreadId id);
  // Blocks the calling simulated thread until `ready` holds (true) or the
  // deadline passes (false). `ready` is evaluated under the kernel lock by
  // the thread that drives the scheduler: it may read simulated state but
  // must not call back into the kernel. A null `ready` waits for the
  // deadline alone.
  bool block(std::function<bool()> ready, std::optional<std::uint64_t> deadline);
  // Sleeping 0 ms yields to the other threads that can go on.
  void sleep(std::uint32_t ms);
  void yield();
  void join(ThreadId id);

  // --- message queues -------------------------------------------------
  // False (with ERROR_INVALID_THREAD_ID as the caller's last error) when the
  // thread does not exist or has ended.
  bool post(ThreadId thread, const Msg& msg);
  bool peek(Msg& out, bool remove);
  // Waits for a message (true) or WM_QUIT (false).
  bool get(Msg& out);
  void postQuit(int code);
  // True when input arrived since the calling thread last looked.
  bool hasNewInput(const SimThread& t) const { return t.arrivals > t.seen; }
  // Marks the calling thread's queue as looked at.
  void markSeen();

  void setLastError(std::uint32_t code);
  std::uint32_t lastError();

  // The kernel lock, for simulated objects whose state `ready` predicates
  // read (events, locks). Hold it only for short, non-blocking updates.
  std::mutex& lock() { return mutex_; }

  // Exceptions that world events threw (a fault of the simulation itself).
  const std::vector<std::string>& worldErrors() const { return worldErrors_; }

 private:
  using Lock = std::unique_lock<std::mutex>;
  struct Event {
    std::uint64_t time;
    std::uint64_t seq;
    std::function<void()> fn;
  };

  SimThread* pickRunnable(Lock& lk);
  // Under an interleaving seed: any of the threads that can go on.
  SimThread* pickSeeded();
  bool canGoOn(const SimThread& t) const;
  // The next number of the interleaving generator (splitmix64).
  std::uint64_t nextRandom();
  std::uint64_t atLocked(std::uint64_t t, std::function<void()> fn);
  void deliver(SimThread& t, const Msg& msg);
  // Hands the baton on from a thread that blocks or ends (or from run()).
  void scheduleNext(Lock& lk);
  void switchAway(Lock& lk, SimThread& self);
  void threadMain(SimThread* self, std::function<void()> body);
  void pace(Lock& lk, std::uint64_t target);
  bool anyAlive() const;
  void finishDriving(RunEnd end);

  KernelOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable driverCv_;
  std::vector<std::unique_ptr<SimThread>> threads_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> eventOrder_;  // (time, seq) -> id
  std::map<std::uint64_t, Event> events_;                                        // id -> event
  std::uint64_t nextEventId_ = 1;
  std::uint64_t now_ = 0;
  std::optional<std::uint64_t> until_;
  SimThread* running_ = nullptr;
  bool driving_ = false;  // run()/resume() is in progress
  std::optional<RunEnd> runEnd_;
  bool halted_ = false;
  std::size_t rr_ = 0;        // round-robin position
  std::uint64_t random_ = 0;  // state of the interleaving generator
  ThreadId nextThreadId_ = 0x1000;
  double realStartMs_ = 0;
  std::vector<std::string> worldErrors_;
};

}  // namespace fetchora::sim
