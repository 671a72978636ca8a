/*
 * Builds threads, events, locks, message queues and the clock on one Kernel. Waits hand the kernel
 * a predicate and an optional deadline in virtual milliseconds, and block returns false when the
 * deadline passes first. State that predicates read is mostly changed under the kernel lock, and
 * what a wait consumes is taken after block returns. SimThreads makes the other objects and passes
 * message calls on to the calling thread's queue.
 */
#include "platform/sim/sim_threads.h"

#include <chrono>
#include <stdexcept>

#include "platform/codes.h"

namespace fetchora::sim {

using platform::LocalTime;
using platform::Msg;

// --- clock ------------------------------------------------------------------

SimClock::SimClock(Kernel& kernel, LocalTime start) : kernel_(kernel), start_(start) {}

std::uint32_t SimClock::tickCount() {
  return kernel_.tickCount();
}

void SimClock::sleep(std::uint32_t ms) {
  kernel_.sleep(ms);
}

LocalTime SimClock::localTime() {
  return localTimeAt(kernel_.now());
}

// Adds the elapsed time to the start and splits the sum again, so days, months and leap years
// carry over: a start at 23:59:30 plus 45000 ms gives 00:00:15 on the next day.
LocalTime SimClock::localTimeAt(std::uint64_t ms) const {
  using namespace std::chrono;
  const sys_days startDay =
      year{start_.Year} / month{static_cast<unsigned>(start_.Month)} / day{static_cast<unsigned>(start_.Day)};
  const milliseconds sinceStart = hours{start_.Hour} + minutes{start_.Minute} + seconds{start_.Second} +
                                  milliseconds{start_.Millisecond} + milliseconds{ms};
  const sys_time<milliseconds> t = startDay + sinceStart;
  // The whole days give the date and the rest, under 24 hours, the time of day.
  const sys_days d = floor<days>(t);
  const year_month_day ymd{d};
  const hh_mm_ss hms{t - d};
  LocalTime r;
  r.Year = static_cast<int>(ymd.year());
  r.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  r.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  r.Hour = static_cast<int>(hms.hours().count());
  r.Minute = static_cast<int>(hms.minutes().count());
  r.Second = static_cast<int>(hms.seconds().count());
  r.Millisecond = static_cast<int>(hms.subseconds().count());
  // Computed from the date, with Sunday as 0; the DayOfWeek of the start is not used.
  r.DayOfWeek = static_cast<int>(weekday{d}.c_encoding());
  return r;
}

// --- events and locks -------------------------------------------------------

namespace {

// An event whose waiters poll set_ through the kernel. With manual_ it stays set until reset;
// otherwise a successful wait clears it.
class SimEvent : public platform::IEvent {
 public:
  SimEvent(Kernel& k, bool manual, bool set) : kernel_(k), manual_(manual), set_(set) {}
  void set() override {
    std::lock_guard lk(kernel_.lock());
    set_ = true;
  }
  void reset() override {
    std::lock_guard lk(kernel_.lock());
    set_ = false;
  }
  std::uint32_t wait(std::uint32_t timeoutMs) override {
    std::optional<std::uint64_t> deadline;
    // kInfinite must not be added to the time: no deadline at all means waiting without limit.
    if (timeoutMs != platform::wait::kInfinite) deadline = kernel_.now() + timeoutMs;
    // On a timeout the event is left as it is.
    if (!kernel_.block([this] { return set_; }, deadline)) return platform::wait::kTimeout;
    if (!manual_) reset();
    return platform::wait::kObject0;
  }
  // Read under the kernel lock by wait predicates.
  bool isSetLocked() const { return set_; }
  // Takes the kernel lock through reset, so msgWaitForEvent calls it after block has returned and
  // not inside the predicate.
  void consumeIfAuto() {
    if (!manual_) reset();
  }

 private:
  Kernel& kernel_;
  bool manual_;
  bool set_;
};

// A lock its owner may take again. depth_ counts the holds: after two lock calls the first unlock
// leaves it at 1 and the second frees it. Outside a simulated thread there is no owner to record,
// so taking it throws.
class SimLock : public platform::ILock {
 public:
  explicit SimLock(Kernel& k) : kernel_(k) {}
  void lock() override {
    SimThread* self = kernel_.current();
    if (!self) throw std::logic_error("a simulated lock taken outside a simulated thread");
    // Waiting here for owner_ to become null would block the thread on itself.
    if (owner_ == self) {
      ++depth_;
      return;
    }
    kernel_.block([this] { return owner_ == nullptr; }, std::nullopt);
    owner_ = self;
    depth_ = 1;
  }
  bool tryLock() override {
    SimThread* self = kernel_.current();
    if (!self) throw std::logic_error("a simulated lock taken outside a simulated thread");
    std::lock_guard lk(kernel_.lock());
    if (owner_ != nullptr && owner_ != self) return false;
    owner_ = self;
    // Goes from 0 to 1 for a free lock, or one up for a lock already held by this thread.
    ++depth_;
    return true;
  }
  void unlock() override {
    // The depth test catches a free lock unlocked outside a simulated thread, where owner_ and
    // current() are both null and so equal.
    if (owner_ != kernel_.current() || depth_ == 0) throw std::logic_error("unlock of a lock not held");
    if (--depth_ == 0) {
      std::lock_guard lk(kernel_.lock());
      owner_ = nullptr;
    }
  }

 private:
  Kernel& kernel_;
  SimThread* owner_ = nullptr;
  int depth_ = 0;
};

// Refers to the kernel's own thread record, so the kernel and that record must outlive the handle.
class SimThreadHandle : public platform::IThread {
 public:
  SimThreadHandle(Kernel& k, SimThread& t) : kernel_(k), thread_(t) {}
  platform::ThreadId id() const override { return thread_.id; }
  void join() override { kernel_.join(thread_.id); }
  bool finished() const override {
    std::lock_guard lk(kernel_.lock());
    return thread_.state == SimThread::State::Done;
  }

 private:
  Kernel& kernel_;
  SimThread& thread_;
};

}  // namespace

// --- threads ----------------------------------------------------------------

SimThreads::SimThreads(Kernel& kernel, Dispatch dispatchToWindow)
    : kernel_(kernel), dispatch_(std::move(dispatchToWindow)) {}

std::shared_ptr<platform::IThread> SimThreads::start(std::string name, std::function<void()> body) {
  SimThread* self = kernel_.current();
  // A new thread belongs to its starter's process; one started from outside the simulation gets
  // process 0.
  const platform::ProcessId process = self ? self->process : 0;
  SimThread& t = kernel_.spawn(std::move(name), process, std::move(body));
  return std::make_shared<SimThreadHandle>(kernel_, t);
}

platform::ThreadId SimThreads::currentThreadId() {
  SimThread* self = kernel_.current();
  return self ? self->id : 0;
}

std::unique_ptr<platform::IEvent> SimThreads::createEvent(bool manualReset, bool initiallySet) {
  return std::make_unique<SimEvent>(kernel_, manualReset, initiallySet);
}

std::unique_ptr<platform::ILock> SimThreads::createLock() {
  return std::make_unique<SimLock>(kernel_);
}

bool SimThreads::postThreadMessage(platform::ThreadId thread, std::uint32_t message, std::uint64_t wParam,
                                   std::int64_t lParam) {
  // The window handle 0 marks a thread message, which dispatchMessage passes over.
  return kernel_.post(thread, Msg{0, message, wParam, lParam});
}

bool SimThreads::peekMessage(Msg& out, bool remove) {
  return kernel_.peek(out, remove);
}

bool SimThreads::getMessage(Msg& out) {
  return kernel_.get(out);
}

void SimThreads::dispatchMessage(const Msg& msg) {
  if (msg.hwnd != 0 && dispatch_) dispatch_(msg);
}

void SimThreads::postQuitMessage(int exitCode) {
  kernel_.postQuit(exitCode);
}

std::uint32_t SimThreads::msgWaitForEvent(platform::IEvent* event, std::uint32_t timeoutMs) {
  SimThread* self = kernel_.current();
  if (!self) throw std::logic_error("a message wait outside a simulated thread");
  auto* simEvent = dynamic_cast<SimEvent*>(event);
  // Only events made by createEvent can be waited on; a null event is allowed and means waiting
  // for input alone.
  if (event && !simEvent) return platform::wait::kFailed;
  std::optional<std::uint64_t> deadline;
  if (timeoutMs != platform::wait::kInfinite) deadline = kernel_.now() + timeoutMs;
  bool signalled = false;
  bool input = false;
  const bool woke = kernel_.block(
      [&] {
        // Both flags are set on each check, so after waking they tell which condition held.
        signalled = simEvent && simEvent->isSetLocked();
        input = kernel_.hasNewInput(*self);
        return signalled || input;
      },
      deadline);
  if (!woke) return platform::wait::kTimeout;
  // The event goes first when both hold. The input is then not marked seen, so it is still new for
  // the next wait.
  if (signalled) {
    simEvent->consumeIfAuto();
    return platform::wait::kObject0;
  }
  kernel_.markSeen();
  // With an event, input is the second object, kObject0 + 1; without one it is the first,
  // kObject0.
  return platform::wait::kObject0 + (event ? 1 : 0);
}

std::uint32_t SimThreads::lastError() {
  return kernel_.lastError();
}

std::string SimThreads::errorText(std::uint32_t code) {
  switch (code) {
    case 0:
      return "操作成功完成。";
    case platform::err::kFileNotFound:
      return "系统找不到指定的文件。";
    case platform::err::kAccessDenied:
      return "拒绝访问。";
    case platform::err::kInvalidWindowHandle:
      return "无效的窗口句柄。";
    case platform::err::kInvalidThreadId:
      return "无效的线程标识符。";
    default:
      // Other codes show their number: 126 gives "错误 126".
      return "错误 " + std::to_string(code);
  }
}

}  // namespace fetchora::sim
