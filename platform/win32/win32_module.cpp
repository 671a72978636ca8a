/*
 * Calls the entries of a loaded library by name and waits on a named mutex. Each call looks its
 * entry up anew, and a missing one gives false instead of an exception.
 */
#include "platform/win32/win32_module.h"

#include "platform/codes.h"

namespace fetchora::win32 {

template <typename Fn>
Fn Win32Module::entry(const std::string& name) {
  FARPROC proc = GetProcAddress(library_.get(), name.c_str());
  // Through a plain function pointer, which every function type converts from.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

bool Win32Module::hasEntry(const std::string& name) {
  return GetProcAddress(library_.get(), name.c_str()) != nullptr;
}

bool Win32Module::call(const std::string& name) {
  using Entry = void(WINAPI*)();
  // GetProcAddress knows only names, so an entry with another signature would be called wrongly
  // without notice.
  const auto fn = entry<Entry>(name);
  if (!fn) return false;
  fn();
  return true;
}

bool Win32Module::callWithU32(const std::string& name, std::uint32_t value) {
  using Entry = void(WINAPI*)(DWORD);
  const auto fn = entry<Entry>(name);
  if (!fn) return false;
  fn(value);
  return true;
}

std::uint32_t Win32NamedMutex::wait(std::uint32_t timeoutMs) {
  // Without a handle there is nothing to wait on.
  if (!mutex_) return platform::wait::kFailed;
  return WaitForSingleObject(mutex_.get(), timeoutMs);
}

}  // namespace fetchora::win32
