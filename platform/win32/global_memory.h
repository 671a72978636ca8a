// Movable global memory blocks (GlobalAlloc), the currency of the clipboard
// and of streams on memory.
#pragma once

#include <windows.h>

#include <cstddef>

#include "platform/win32/unique_resource.h"

namespace fetchora::win32 {

struct GlobalMemoryTraits {
  using Value = HGLOBAL;
  static Value none() { return nullptr; }
  static bool valid(Value v) { return v != nullptr; }
  static void close(Value v) { GlobalFree(v); }
};
using GlobalMemory = UniqueResource<GlobalMemoryTraits>;

// A block locked for reading and writing until the guard goes.
class GlobalLockGuard {
 public:
  // Throws Win32Error when the block cannot be locked.
  explicit GlobalLockGuard(HGLOBAL block);
  ~GlobalLockGuard() { GlobalUnlock(block_); }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  void* data() const { return data_; }

 private:
  HGLOBAL block_;
  void* data_;
};

// A new movable block holding a copy of `size` bytes; throws Win32Error.
GlobalMemory copyToGlobalMemory(const void* bytes, std::size_t size);

}  // namespace fetchora::win32
