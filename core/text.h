// Small text helpers shared by the whole program. Strings are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace fetchora::core {

// The line break of Windows texts (QQ's input box, the settings file).
inline constexpr const char* kCrLf = "\r\n";

// Equal when only ASCII letter case differs.
bool SameText(std::string_view a, std::string_view b);
// ASCII lower case; other bytes unchanged.
std::string LowerAscii(std::string_view s);
// Removes leading and trailing characters <= ' ' (as the system's Trim does).
std::string Trim(std::string_view s);
bool Contains(std::string_view s, std::string_view part);
// Replaces every occurrence of `from`.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);

// UTF-8 <-> UTF-16 code units.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// The first `maxUnits` UTF-16 code units of `s`, never splitting a pair.
std::string TruncateUtf16(std::string_view s, std::size_t maxUnits);

// Decimal text of a signed or unsigned number, as IntToStr gives it.
inline std::string IntToStr(long long v) {
  return std::to_string(v);
}

}  // namespace fetchora::core
