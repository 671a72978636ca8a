#include "platform/win32/win32_event.h"

#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

Win32Event::Win32Event(bool manualReset, bool initiallySet)
    : handle_(CreateEventW(nullptr, manualReset, initiallySet, nullptr)) {
  if (!handle_) throwLastError("CreateEventW");
}

void Win32Event::set() {
  SetEvent(handle_.get());
}

void Win32Event::reset() {
  ResetEvent(handle_.get());
}

std::uint32_t Win32Event::wait(std::uint32_t timeoutMs) {
  return WaitForSingleObject(handle_.get(), timeoutMs);
}

}  // namespace fetchora::win32
