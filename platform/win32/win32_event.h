// An unnamed event object.
#pragma once

#include <windows.h>

#include "platform/threads.h"
#include "platform/win32/handles.h"

namespace fetchora::win32 {

class Win32Event : public platform::IEvent {
 public:
  // CreateEventW without a name or security attributes; throws Win32Error.
  Win32Event(bool manualReset, bool initiallySet);
  void set() override;
  void reset() override;
  std::uint32_t wait(std::uint32_t timeoutMs) override;
  HANDLE handle() const { return handle_.get(); }

 private:
  UniqueHandle handle_;
};

}  // namespace fetchora::win32
