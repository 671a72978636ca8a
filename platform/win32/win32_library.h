// A system library the program loads only where it needs it, with its
// entries looked up by name, so that the program does not carry it (and
// what it loads in turn) from its start.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/handles.h"

namespace fetchora::win32 {

// Unloads the library when it goes.
class Win32Library {
 public:
  // Throws Win32Error when the library cannot be loaded.
  explicit Win32Library(const wchar_t* name);

  // The entry `name`, as a pointer to `Fn`, the function's type as its
  // header declares it (decltype(WinHttpOpen)); throws Win32Error when the
  // library has no such entry.
  template <typename Fn>
  Fn* entry(const char* name) const {
    return reinterpret_cast<Fn*>(reinterpret_cast<void (*)()>(find(name)));
  }

 private:
  FARPROC find(const char* name) const;

  std::string name_;
  UniqueLibrary library_;
};

}  // namespace fetchora::win32
