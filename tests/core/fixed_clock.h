// A clock that shows whatever local time the test sets.
#pragma once

#include "platform/clock.h"

namespace fetchora::testing {

class FixedClock : public platform::IClock {
 public:
  explicit FixedClock(platform::LocalTime now) : now(now) {}
  platform::LocalTime now;
  std::uint32_t tickCount() override { return 0; }
  void sleep(std::uint32_t) override {}
  platform::LocalTime localTime() override { return now; }
};

inline platform::LocalTime Date(int year, int month, int day) {
  platform::LocalTime t;
  t.Year = year;
  t.Month = month;
  t.Day = day;
  t.Hour = 14;
  t.Minute = 5;
  return t;
}

}  // namespace fetchora::testing
