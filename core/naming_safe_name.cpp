#include "core/naming_safe_name.h"

#include <algorithm>
#include <array>

#include "core/text.h"

namespace fetchora::core {

namespace {

bool isForbiddenInName(char c) {
  static constexpr std::string_view kForbidden = "\\/:*?\"<>|";
  return static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos;
}

bool isDotsAndSpaces(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || c == ' '; });
}

// COM and LPT take a digit or one of the superscripts 1, 2, 3.
bool isPortSuffix(std::string_view s) {
  static constexpr std::array<std::string_view, 3> kSuperscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  if (s.size() == 1) return s[0] >= '0' && s[0] <= '9';
  return std::find(kSuperscripts.begin(), kSuperscripts.end(), s) != kSuperscripts.end();
}

}  // namespace

bool IsReservedDeviceName(std::string_view name) {
  // The device part ends at the first dot; spaces before it do not count.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kDevices) {
    if (SameText(stem, device)) return true;
  }
  if (stem.size() < 4) return false;
  const std::string_view prefix = stem.substr(0, 3);
  return (SameText(prefix, "COM") || SameText(prefix, "LPT")) && isPortSuffix(stem.substr(3));
}

std::string SafePathElement(std::string_view name) {
  if (name.empty()) return {};
  std::string safe(name);
  std::replace_if(safe.begin(), safe.end(), isForbiddenInName, '_');
  if (isDotsAndSpaces(safe)) std::replace(safe.begin(), safe.end(), '.', '_');
  // Windows drops these from the end of a name: the name kept is the one
  // the file really gets.
  while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
  if (safe.empty()) return "_";
  if (IsReservedDeviceName(safe)) safe = std::string(1, '_') + safe;
  return safe;
}

}  // namespace fetchora::core
