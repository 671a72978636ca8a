/*
 * Stateless helpers that turn tick counts, typed text and single keys into usable values.
 */
#include "unattended/idle_rules.h"

#include <charconv>

#include "platform/clock.h"

namespace fetchora::unattended {

std::uint32_t IdleSeconds(std::uint32_t nowTick, std::uint32_t lastInputTick) {
  return platform::ticksBetween(lastInputTick, nowTick) / 1000;
}

int IntOr(const std::string& text, int fallback) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts a minus but no plus.
  if (first != last && *first == '+') ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // Overflow sets ec, and a leftover character, such as the blank in "12 ", leaves end short of
  // last; both give the fallback.
  if (ec != std::errc() || end != last || first == last) return fallback;
  return value;
}

void KeepDigitsAndBackspace(std::string& key) {
  const bool digit = key.size() == 1 && key[0] >= '0' && key[0] <= '9';
  if (!digit && key != "\b") key.clear();
}

}  // namespace fetchora::unattended
