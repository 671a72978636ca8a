/*
 * Turns a dotted version text into one integer for comparison.
 */
#include "online/version.h"

#include <charconv>
#include <limits>

#include "core/text.h"

namespace fetchora::online {

std::int64_t VersionNumber(const std::string& text) {
  const std::string digits = core::ReplaceAll(core::Trim(text), ".", "");
  std::int32_t value = 0;  // the number must fit a 32-bit integer
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  // std::from_chars takes no leading plus sign, so it is skipped by hand.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  // Text left over after the digits, or a value above 2147483647, gives 0.
  if (first == last || ec != std::errc() || end != last) return 0;
  return value;
}

}  // namespace fetchora::online
