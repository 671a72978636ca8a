// Time as the program sees it: the 32-bit wrapping tick count, sleeping and
// the local wall-clock time.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace fetchora::platform {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since the system started, wrapping at 2^32.
  virtual std::uint32_t tickCount() = 0;
  // Puts the calling thread to sleep without serving its message queue.
  virtual void sleep(std::uint32_t ms) = 0;
  virtual LocalTime localTime() = 0;
};

// Milliseconds from `from` to `to` on the wrapping tick counter.
inline std::uint32_t ticksBetween(std::uint32_t from, std::uint32_t to) {
  return to - from;
}

}  // namespace fetchora::platform
