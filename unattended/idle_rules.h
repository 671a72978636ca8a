// The small rules behind the idle auto-start: the idle seconds on the
// wrapping tick counter, the minutes field and what may be typed into it.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::unattended {

// Minutes when the idle field holds no number.
inline constexpr int kDefaultLeaveMinutes = 5;

// Whole seconds from `lastInputTick` to `nowTick`; the difference is taken
// modulo 2^32, so it stays right across the wrap of the counter.
std::uint32_t IdleSeconds(std::uint32_t nowTick, std::uint32_t lastInputTick);

// The whole text as a decimal integer (an optional sign, then digits), or
// `fallback` when it is not one.
int IntOr(const std::string& text, int fallback);

// Keeps a typed digit or backspace; empties any other key.
void KeepDigitsAndBackspace(std::string& key);

}  // namespace fetchora::unattended
