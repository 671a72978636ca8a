// Threads, message queues, events and locks on the Win32 calls.
#pragma once

#include "platform/threads.h"
#include "platform/win32/window_proc_errors.h"

namespace fetchora::win32 {

class Win32Threads : public platform::IThreads {
 public:
  // Exceptions parked by window procedures are thrown again from the calls
  // that dispatch messages.
  explicit Win32Threads(WindowProcErrors& procErrors) : procErrors_(procErrors) {}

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
  std::uint32_t msgWaitForEvent(platform::IEvent* event, std::uint32_t timeoutMs) override;

  std::uint32_t lastError() override;
  std::string errorText(std::uint32_t code) override;

 private:
  WindowProcErrors& procErrors_;
};

}  // namespace fetchora::win32
