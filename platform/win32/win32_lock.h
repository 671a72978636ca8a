// A critical section: recursive, for threads of this process.
#pragma once

#include <windows.h>

#include "platform/threads.h"

namespace fetchora::win32 {

class Win32Lock : public platform::ILock {
 public:
  Win32Lock() { InitializeCriticalSection(&section_); }
  ~Win32Lock() override { DeleteCriticalSection(&section_); }
  // An initialised CRITICAL_SECTION must not be copied or moved, so the lock stays where it was
  // built.
  Win32Lock(const Win32Lock&) = delete;
  Win32Lock& operator=(const Win32Lock&) = delete;

  void lock() override { EnterCriticalSection(&section_); }
  // Does not wait: false while another thread holds the section. Each success needs its own
  // unlock().
  bool tryLock() override { return TryEnterCriticalSection(&section_) != 0; }
  void unlock() override { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

}  // namespace fetchora::win32
