// The system's tick count, Sleep and local time.
#pragma once

#include "platform/clock.h"

namespace fetchora::win32 {

class Win32Clock : public platform::IClock {
 public:
  std::uint32_t tickCount() override;
  void sleep(std::uint32_t ms) override;
  platform::LocalTime localTime() override;
};

}  // namespace fetchora::win32
