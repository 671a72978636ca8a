// Owners of the kernel, registry and library handles the platform uses.
#pragma once

#include <windows.h>

#include "platform/win32/unique_resource.h"

namespace fetchora::win32 {

// A kernel object: events, mutexes, threads, processes, tokens, files and
// tool-help snapshots (null and INVALID_HANDLE_VALUE both mean "none").
struct KernelHandleTraits {
  using Value = HANDLE;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr && v != INVALID_HANDLE_VALUE; }
  static void close(Value v) { CloseHandle(v); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

// A FindFirstFileW search.
struct FindHandleTraits {
  using Value = HANDLE;
  static Value none() { return INVALID_HANDLE_VALUE; }
  static bool valid(Value v) { return v != nullptr && v != INVALID_HANDLE_VALUE; }
  static void close(Value v) { FindClose(v); }
};
using UniqueFind = UniqueResource<FindHandleTraits>;

struct RegKeyTraits {
  using Value = HKEY;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { RegCloseKey(v); }
};
using UniqueRegKey = UniqueResource<RegKeyTraits>;

struct LibraryTraits {
  using Value = HMODULE;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { FreeLibrary(v); }
};
using UniqueLibrary = UniqueResource<LibraryTraits>;

// A desktop opened with OpenInputDesktop.
struct DesktopTraits {
  using Value = HDESK;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { CloseDesktop(v); }
};
using UniqueDesktop = UniqueResource<DesktopTraits>;

// Memory that a system call allocated with LocalAlloc (FormatMessageW).
struct LocalMemoryTraits {
  using Value = void*;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { LocalFree(v); }
};
using LocalMemory = UniqueResource<LocalMemoryTraits>;

}  // namespace fetchora::win32
