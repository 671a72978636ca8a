/*
 * Locks movable blocks and fills new ones, turning a failed system call into an exception.
 */
#include "platform/win32/global_memory.h"

#include <cstring>

#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

GlobalLockGuard::GlobalLockGuard(HGLOBAL block) : block_(block), data_(GlobalLock(block)) {
  if (!data_) throwLastError("GlobalLock");
}

GlobalMemory copyToGlobalMemory(const void* bytes, std::size_t size) {
  GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, size));
  if (!block) throwLastError("GlobalAlloc");
  // The guard keeps its own copy of the handle, so it can still unlock after `block` has been
  // moved out to the caller.
  GlobalLockGuard lock(block.get());
  if (size) std::memcpy(lock.data(), bytes, size);
  return block;
}

}  // namespace fetchora::win32
