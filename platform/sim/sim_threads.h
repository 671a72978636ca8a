// IThreads and IClock of the simulated desktop, on the kernel.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/sim/kernel.h"
#include "platform/threads.h"

namespace fetchora::sim {

// Tells time by adding the kernel's virtual milliseconds to a fixed start, so the result does not
// depend on the host's clock. It holds a reference: the kernel must outlive it.
class SimClock : public platform::IClock {
 public:
  SimClock(Kernel& kernel, platform::LocalTime start);
  std::uint32_t tickCount() override;
  void sleep(std::uint32_t ms) override;
  platform::LocalTime localTime() override;
  // The local time `ms` virtual milliseconds after the start.
  platform::LocalTime localTimeAt(std::uint64_t ms) const;

 private:
  Kernel& kernel_;
  // Local time at virtual millisecond 0.
  platform::LocalTime start_;
};

// The program's view of the kernel's threads and queues. It keeps no thread state itself, and the
// kernel must outlive it and the objects it makes.
class SimThreads : public platform::IThreads {
 public:
  using Dispatch = std::function<void(const platform::Msg&)>;
  // dispatchToWindow may be empty; dispatchMessage then drops what it is given.
  SimThreads(Kernel& kernel, Dispatch dispatchToWindow);

  std::shared_ptr<platform::IThread> start(std::string name, std::function<void()> body) override;
  platform::ThreadId currentThreadId() override;
  std::unique_ptr<platform::IEvent> createEvent(bool manualReset, bool initiallySet) override;
  std::unique_ptr<platform::ILock> createLock() override;
  bool postThreadMessage(platform::ThreadId thread, std::uint32_t message, std::uint64_t wParam,
                         std::int64_t lParam) override;
  bool peekMessage(platform::Msg& out, bool remove) override;
  bool getMessage(platform::Msg& out) override;
  void dispatchMessage(const platform::Msg& msg) override;
  void postQuitMessage(int exitCode) override;
  // Waits for the event or new input; must run on a simulated thread, else it throws.
  std::uint32_t msgWaitForEvent(platform::IEvent* event, std::uint32_t timeoutMs) override;
  std::uint32_t lastError() override;
  std::string errorText(std::uint32_t code) override;

 private:
  Kernel& kernel_;
  Dispatch dispatch_;
};

}  // namespace fetchora::sim
