/*
 * Draws the pop-up's waiting times in whole minutes, returned as milliseconds.
 */
#include "online/pop_schedule.h"

namespace fetchora::online {

namespace {
constexpr std::uint32_t kMinute = 60000;
}

int RandomSource::RandomInRange(int A, int B) {
  // An empty range yields A without advancing the engine. The distribution includes both ends,
  // hence B - 1 below.
  if (B <= A) return A;
  return std::uniform_int_distribution<int>(A, B - 1)(engine_);
}

std::uint32_t FirstPopInterval(RandomSource& random) {
  return static_cast<std::uint32_t>(random.RandomInRange(10, 30)) * kMinute;
}

std::uint32_t NextPopInterval(RandomSource& random) {
  return static_cast<std::uint32_t>(random.RandomInRange(100, 300)) * kMinute;
}

}  // namespace fetchora::online
