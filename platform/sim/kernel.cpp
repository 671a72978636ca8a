/*
 * Runs simulated threads one at a time by passing a baton, running_, under a single mutex. A
 * thread that blocks, yields or ends clears running_ and calls scheduleNext, which wakes the next
 * thread or, when none can go on, moves now_ forward and runs world events on the caller's own
 * real thread. resume starts this cycle from outside and sleeps until finishDriving sets runEnd_.
 * halt turns the same cycle into an orderly unwinding, while kill takes threads out of it without
 * unwinding.
 */
#include "platform/sim/kernel.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/codes.h"

namespace fetchora::sim {

namespace {

// Tell a real thread which simulated thread it carries and for which kernel. current() compares
// tlsKernel, so a thread of one kernel counts as an outsider to another.
thread_local SimThread* tlsCurrent = nullptr;
thread_local Kernel* tlsKernel = nullptr;

// Where the real thread of a killed simulated thread stays until the host
// process ends: it holds nothing of the kernel's and never wakes, so the
// kernel can go while it waits. Objects that are never destroyed, since the
// thread still waits on them when static objects go.
[[noreturn]] void ParkForever() {
  static std::mutex* const parking = new std::mutex;
  static std::condition_variable* const never = new std::condition_variable;
  std::unique_lock lk(*parking);
  for (;;) never->wait(lk);
}

double realNowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Kernel::Kernel(KernelOptions options) : options_(options), random_(options.interleaveSeed) {
  realStartMs_ = realNowMs();
}

std::uint64_t Kernel::nextRandom() {
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Kernel::~Kernel() {
  halt();
}

// --- time -------------------------------------------------------------------

std::uint64_t Kernel::now() const {
  std::lock_guard lk(mutex_);
  return now_;
}

std::uint32_t Kernel::tickCount() const {
  std::lock_guard lk(mutex_);
  // The sum is formed in 64 bits and cut to 32, so it wraps as a tick count does: startTick
  // 4294967000 with now_ at 500 gives 204.
  return static_cast<std::uint32_t>(options_.startTick + now_);
}

std::uint64_t Kernel::at(std::uint64_t t, std::function<void()> fn) {
  std::lock_guard lk(mutex_);
  return atLocked(t, std::move(fn));
}

// The caller holds mutex_. The id also serves as the second half of the order key, which is what
// keeps events of equal time in scheduling order.
std::uint64_t Kernel::atLocked(std::uint64_t t, std::function<void()> fn) {
  if (t < now_) t = now_;
  const std::uint64_t id = nextEventId_++;
  events_.emplace(id, Event{t, id, std::move(fn)});
  eventOrder_.emplace(std::make_pair(t, id), id);
  return id;
}

void Kernel::cancel(std::uint64_t eventId) {
  std::lock_guard lk(mutex_);
  auto it = events_.find(eventId);
  // An event that has run, or is running now, has already left events_, so cancelling it does
  // nothing.
  if (it == events_.end()) return;
  eventOrder_.erase(std::make_pair(it->second.time, it->second.seq));
  events_.erase(it);
}

// --- threads ----------------------------------------------------------------

SimThread& Kernel::spawn(std::string name, ProcessId process, std::function<void()> body) {
  std::lock_guard lk(mutex_);
  if (halted_) throw Halted{};
  auto t = std::make_unique<SimThread>();
  t->id = nextThreadId_;
  nextThreadId_ += 4;
  t->process = process;
  t->name = std::move(name);
  t->state = SimThread::State::Ready;
  SimThread* raw = t.get();
  threads_.push_back(std::move(t));
  // The real thread starts while mutex_ is still held, so it cannot look at its SimThread before
  // spawn returns. After that it waits in threadMain for the baton.
  raw->real =
      std::thread([this, raw, body = std::move(body)]() mutable { threadMain(raw, std::move(body)); });
  return *raw;
}

SimThread* Kernel::current() const {
  return tlsKernel == this ? tlsCurrent : nullptr;
}

SimThread* Kernel::find(ThreadId id) {
  std::lock_guard lk(mutex_);
  for (auto& t : threads_)
    if (t->id == id) return t.get();
  return nullptr;
}

void Kernel::threadMain(SimThread* self, std::function<void()> body) {
  tlsCurrent = self;
  tlsKernel = this;
  {
    Lock lk(mutex_);
    self->cv.wait(lk, [&] { return running_ == self || self->killed; });
    if (self->killed) {
      // Killed before it ever ran: nothing to undo.
      self->parked = true;
      driverCv_.notify_all();
      return;
    }
    if (halted_) {
      // Halted before it ever ran: end without touching the world.
      self->state = SimThread::State::Done;
      // The baton has to be passed on even by a thread that never ran its body, or the other
      // threads would not get their turn to unwind.
      running_ = nullptr;
      scheduleNext(lk);
      return;
    }
    self->state = SimThread::State::Running;
  }
  try {
    body();
  } catch (const Halted&) {
  }
  Lock lk(mutex_);
  self->state = SimThread::State::Done;
  self->queue.clear();
  running_ = nullptr;
  scheduleNext(lk);
}

bool Kernel::block(std::function<bool()> ready, std::optional<std::uint64_t> deadline) {
  SimThread* self = current();
  if (!self) throw std::logic_error("a simulated wait outside a simulated thread");
  Lock lk(mutex_);
  if (halted_) throw Halted{};
  // The condition is tested before the deadline, so a wait that is already satisfied succeeds even
  // with an expired deadline. Both early returns keep the baton; no other thread runs in between.
  if (ready && ready()) return true;
  if (deadline && *deadline <= now_) return false;
  self->ready = std::move(ready);
  self->deadline = deadline;
  self->timedOut = false;
  self->state = SimThread::State::Blocked;
  switchAway(lk, *self);
  // The predicate may refer to locals of the caller's frame, so it is dropped before block
  // returns.
  self->ready = nullptr;
  self->deadline.reset();
  // A halt hands out the baton without testing the wait, so waking up proves nothing about the
  // condition here.
  if (halted_) throw Halted{};
  return !self->timedOut;
}

void Kernel::sleep(std::uint32_t ms) {
  if (ms == 0) return yield();
  const std::uint64_t until = now() + ms;
  block(nullptr, until);
}

void Kernel::yield() {
  SimThread* self = current();
  if (!self) throw std::logic_error("a simulated yield outside a simulated thread");
  Lock lk(mutex_);
  if (halted_) throw Halted{};
  self->state = SimThread::State::Ready;
  switchAway(lk, *self);
  if (halted_) throw Halted{};
}

void Kernel::join(ThreadId id) {
  SimThread* t = find(id);
  // A thread waiting for its own end would never go on, so that case returns at once, as does an
  // unknown id.
  if (!t || t == current()) return;
  block([t] { return t->state == SimThread::State::Done; }, std::nullopt);
}

// --- scheduling -------------------------------------------------------------

void Kernel::switchAway(Lock& lk, SimThread& self) {
  running_ = nullptr;
  scheduleNext(lk);
  // During a halt too the baton goes round, so threads unwind one at a time.
  self.cv.wait(lk, [&] { return running_ == &self || self.killed; });
  if (self.killed) {
    self.parked = true;
    driverCv_.notify_all();
    lk.unlock();
    ParkForever();
  }
  self.state = SimThread::State::Running;
}

void Kernel::kill(ProcessId process) {
  SimThread* self = current();
  Lock lk(mutex_);
  for (auto& t : threads_) {
    if (t->process != process || t->state == SimThread::State::Done) continue;
    if (t.get() == self) throw std::logic_error("a simulated process killing itself");
    t->killed = true;
    // Marking the thread Done here takes it out of scheduling and satisfies any join on it, though
    // its stack is never unwound.
    t->state = SimThread::State::Done;
    t->queue.clear();
    // Its real thread wakes only to park; nobody joins it.
    if (t->real.joinable()) t->real.detach();
    t->cv.notify_all();
  }
}

SimThread* Kernel::pickRunnable(Lock&) {
  if (halted_) {
    // Threads unwind newest first, so a thread that a later one depends on
    // (a program's UI thread and its task threads) is still there while
    // the later one winds down.
    for (auto it = threads_.rbegin(); it != threads_.rend(); ++it) {
      SimThread* t = it->get();
      if (t->state == SimThread::State::Ready || t->state == SimThread::State::Blocked) return t;
    }
    return nullptr;
  }
  if (options_.interleaveSeed != 0) return pickSeeded();
  const std::size_t n = threads_.size();
  // The search starts after the thread picked last, so each gets its turn. With 3 threads and rr_
  // at 2, a hit at k = 1 picks index 0 and sets rr_ to 1.
  for (std::size_t k = 0; k < n; ++k) {
    SimThread* t = threads_[(rr_ + k) % n].get();
    bool go = false;
    if (t->state == SimThread::State::Ready) {
      go = true;
    } else if (t->state == SimThread::State::Blocked) {
      // The condition goes first: when it holds and the deadline has passed too, the wait counts
      // as fulfilled and timedOut stays false.
      if (t->ready && t->ready()) {
        go = true;
      } else if (t->deadline && *t->deadline <= now_) {
        t->timedOut = true;
        go = true;
      }
    }
    if (go) {
      rr_ = (rr_ + k + 1) % n;
      return t;
    }
  }
  return nullptr;
}

// Makes the same test as the round-robin search but changes nothing, so pickSeeded can collect
// candidates and mark a timeout on the chosen thread alone.
bool Kernel::canGoOn(const SimThread& t) const {
  if (t.state == SimThread::State::Ready) return true;
  if (t.state != SimThread::State::Blocked) return false;
  return (t.ready && t.ready()) || (t.deadline && *t.deadline <= now_);
}

SimThread* Kernel::pickSeeded() {
  std::vector<SimThread*> candidates;
  for (auto& t : threads_)
    if (canGoOn(*t)) candidates.push_back(t.get());
  if (candidates.empty()) return nullptr;
  SimThread* t = candidates[nextRandom() % candidates.size()];
  // A blocked thread whose wait is not over goes on because its time is up.
  if (t->state == SimThread::State::Blocked && !(t->ready && t->ready())) t->timedOut = true;
  return t;
}

bool Kernel::anyAlive() const {
  for (auto& t : threads_)
    if (t->state != SimThread::State::Done) return true;
  return false;
}

// Called with the lock held and running_ null. It returns after waking a thread, after ending the
// drive, or with running_ still null when nobody is driving; a later resume then starts it again.
void Kernel::scheduleNext(Lock& lk) {
  for (;;) {
    if (SimThread* t = pickRunnable(lk)) {
      running_ = t;
      t->state = SimThread::State::Running;
      t->cv.notify_all();
      return;
    }
    if (halted_) {
      // No thread is left to unwind, which is what halt() is waiting for.
      driverCv_.notify_all();
      return;
    }
    // Nothing can go on now: move time to the next deadline or event.
    std::optional<std::uint64_t> next;
    for (auto& t : threads_)
      if (t->state == SimThread::State::Blocked && t->deadline)
        next = next ? std::min(*next, *t->deadline) : *t->deadline;
    if (!eventOrder_.empty()) {
      const std::uint64_t e = eventOrder_.begin()->first.first;
      next = next ? std::min(*next, e) : e;
    }
    if (!driving_) return;
    if (!next) {
      finishDriving(anyAlive() ? RunEnd::Idle : RunEnd::Finished);
      return;
    }
    // Work due exactly at the limit still runs. With until_ at 5000, an event at 5000 is carried
    // out, while one at 5001 stops the run with now_ at 5000.
    if (until_ && *next > *until_) {
      now_ = std::max(now_, *until_);
      finishDriving(RunEnd::Until);
      return;
    }
    pace(lk, *next);
    // Time must not run backwards: an event left over from an earlier round can be due before
    // now_.
    now_ = std::max(now_, *next);
    // Run the world events now due, one at a time, without the lock.
    while (!eventOrder_.empty() && eventOrder_.begin()->first.first <= now_) {
      const std::uint64_t id = eventOrder_.begin()->second;
      eventOrder_.erase(eventOrder_.begin());
      // The event leaves both maps before it runs, and the node keeps its function alive
      // meanwhile. The lock is released because the function may call at, post or kill, which take
      // it themselves.
      auto node = events_.extract(id);
      lk.unlock();
      {
        // World events belong to no simulated thread.
        SimThread* const saved = tlsCurrent;
        tlsCurrent = nullptr;
        try {
          node.mapped().fn();
        } catch (const std::exception& e) {
          worldErrors_.push_back(e.what());
        }
        tlsCurrent = saved;
      }
      lk.lock();
      // Threads are tried after each event, so one that an event has made ready runs before the
      // remaining due events. Those stay in eventOrder_ for the next time no thread can go on.
      if (SimThread* t = pickRunnable(lk)) {
        running_ = t;
        t->state = SimThread::State::Running;
        t->cv.notify_all();
        return;
      }
    }
  }
}

void Kernel::pace(Lock& lk, std::uint64_t target) {
  if (options_.speed <= 0) return;
  // Due times are counted from the kernel's start, not from the last step, so small delays do not
  // add up. At speed 10, virtual time 3000 is due 300 real ms after the start.
  const double dueReal = realStartMs_ + static_cast<double>(target) / options_.speed;
  const double wait = dueReal - realNowMs();
  if (wait <= 0) return;
  lk.unlock();
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
  lk.lock();
}

void Kernel::finishDriving(RunEnd end) {
  runEnd_ = end;
  driving_ = false;
  driverCv_.notify_all();
}

Kernel::RunEnd Kernel::run(std::function<void()> root, ProcessId process,
                           std::optional<std::uint64_t> until) {
  // Without a root this only goes on with the threads and events already there.
  if (root) spawn("main", process, std::move(root));
  return resume(until);
}

Kernel::RunEnd Kernel::resume(std::optional<std::uint64_t> until) {
  if (current()) throw std::logic_error("Kernel::run from a simulated thread");
  Lock lk(mutex_);
  if (halted_) return RunEnd::Finished;
  until_ = until;
  runEnd_.reset();
  driving_ = true;
  // The first scheduling step happens on the calling thread, and it can already finish the drive.
  // The wait below therefore tests runEnd_ rather than relying on the notification.
  if (!running_) scheduleNext(lk);
  driverCv_.wait(lk, [&] { return runEnd_.has_value(); });
  return *runEnd_;
}

// Must come from outside the simulated threads: it waits for running_ to become null, so a
// simulated caller would wait for itself. A second call is harmless, as the real threads have been
// moved out by then.
void Kernel::halt() {
  std::vector<std::thread> toJoin;
  {
    Lock lk(mutex_);
    if (!halted_) {
      halted_ = true;
      driving_ = false;
      // With no thread running, the first baton is handed out here. Otherwise the running thread
      // meets Halted at its next blocking call and passes the baton on itself.
      if (!running_) scheduleNext(lk);
      for (auto& t : threads_) t->cv.notify_all();
    }
    // Wait until every thread that ever ran has unwound.
    driverCv_.wait(lk, [&] {
      for (auto& t : threads_) {
        if (t->state != SimThread::State::Done && t->state != SimThread::State::Ready) return false;
        // A killed thread counts as Done at once, but its real thread still uses mutex_ and its cv
        // until it has parked, so the kernel must not go before that.
        if (t->killed && !t->parked) return false;
      }
      return running_ == nullptr;
    });
    for (auto& t : threads_) t->cv.notify_all();
    for (auto& t : threads_)
      if (t->real.joinable()) toJoin.push_back(std::move(t->real));
  }
  // Joined without the lock, because an ending thread may still need it to leave threadMain.
  for (auto& th : toJoin) th.join();
}

// --- message queues ---------------------------------------------------------

bool Kernel::post(ThreadId thread, const Msg& msg) {
  Lock lk(mutex_);
  for (auto& t : threads_) {
    if (t->id != thread) continue;
    // A thread that has ended is treated like an unknown id: the error goes to the posting thread,
    // not to the target.
    if (t->state == SimThread::State::Done) break;
    if (options_.interleaveSeed == 0 || t.get() == current()) {
      deliver(*t, msg);
      return true;
    }
    // A message to another thread arrives a little later, after any that
    // is still on its way to the same thread.
    const std::uint64_t due = std::max(now_ + nextRandom() % (kMaxPostDelayMs + 1), t->postedDue);
    if (due <= now_) {
      deliver(*t, msg);
      return true;
    }
    t->postedDue = due;
    SimThread* target = t.get();
    // World events run without the lock, so the function takes it itself. The target may have
    // ended during the delay, and its message is then dropped.
    atLocked(due, [this, target, msg] {
      std::lock_guard lk(mutex_);
      if (target->state != SimThread::State::Done) deliver(*target, msg);
    });
    return true;
  }
  if (SimThread* self = current()) self->lastError = platform::err::kInvalidThreadId;
  return false;
}

void Kernel::deliver(SimThread& t, const Msg& msg) {
  t.queue.push_back(msg);
  ++t.arrivals;
}

bool Kernel::peek(Msg& out, bool remove) {
  SimThread* self = current();
  if (!self) throw std::logic_error("peek outside a simulated thread");
  Lock lk(mutex_);
  // Looking counts even when the queue is empty or the message stays in it, so hasNewInput turns
  // false until something else arrives.
  self->seen = self->arrivals;
  if (self->queue.empty()) {
    // The quit message is never in the queue. It is made up here once the queue is empty, so
    // messages posted before or after postQuit are still handed out first.
    if (self->quitPosted) {
      out = Msg{0, platform::wm::kQuit, static_cast<std::uint64_t>(self->quitCode), 0};
      if (remove) self->quitPosted = false;
      return true;
    }
    return false;
  }
  out = self->queue.front();
  if (remove) self->queue.pop_front();
  return true;
}

bool Kernel::get(Msg& out) {
  SimThread* self = current();
  if (!self) throw std::logic_error("get outside a simulated thread");
  for (;;) {
    if (peek(out, true)) return out.message != platform::wm::kQuit;
    // The predicate reads the queue directly, since it is evaluated under the lock and calling
    // peek there would lock again. Once it holds, the loop fetches the message.
    block([self] { return !self->queue.empty() || self->quitPosted; }, std::nullopt);
  }
}

void Kernel::postQuit(int code) {
  SimThread* self = current();
  if (!self) return;
  Lock lk(mutex_);
  self->quitPosted = true;
  self->quitCode = code;
  // Counted as an arrival so that a thread checking for new input notices the quit as well.
  ++self->arrivals;
}

void Kernel::markSeen() {
  SimThread* self = current();
  if (!self) return;
  Lock lk(mutex_);
  self->seen = self->arrivals;
}

void Kernel::setLastError(std::uint32_t code) {
  if (SimThread* self = current()) self->lastError = code;
}

// Each simulated thread has its own error code. Outside of them setLastError has no effect and
// this gives 0.
std::uint32_t Kernel::lastError() {
  SimThread* self = current();
  return self ? self->lastError : 0;
}

}  // namespace fetchora::sim
