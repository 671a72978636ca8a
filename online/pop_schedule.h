// When the news pop-up comes: 10 to 29 minutes after start, then every 100
// to 299 minutes.
#pragma once

#include <cstdint>
#include <random>

namespace fetchora::online {

class RandomSource {
 public:
  // The program seeds it from the clock; tests choose the seed.
  explicit RandomSource(std::uint32_t seed) : engine_(seed) {}
  // A random integer from A up to B - 1.
  int RandomInRange(int A, int B);

 private:
  std::mt19937 engine_;
};

// PopTime's first interval, in milliseconds.
std::uint32_t FirstPopInterval(RandomSource& random);
// PopTime's interval after each tick, in milliseconds.
std::uint32_t NextPopInterval(RandomSource& random);

}  // namespace fetchora::online
