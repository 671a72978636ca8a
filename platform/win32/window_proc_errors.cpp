/*
 * Keeps one exception per thread under its thread id and takes the entry out before throwing, so
 * the lock is free and the slot empty when the exception leaves.
 */
#include "platform/win32/window_proc_errors.h"

#include <windows.h>

namespace fetchora::win32 {

void WindowProcErrors::park(std::exception_ptr error) {
  std::lock_guard<std::mutex> guard(mutex_);
  parked_.try_emplace(GetCurrentThreadId(), std::move(error));
}

void WindowProcErrors::rethrowParked() {
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = parked_.find(GetCurrentThreadId());
    if (it == parked_.end()) return;
    error = std::move(it->second);
    parked_.erase(it);
  }
  std::rethrow_exception(error);
}

}  // namespace fetchora::win32
