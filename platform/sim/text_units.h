// UTF-8 / UTF-16 helpers of the simulated desktop: window texts are kept in
// UTF-8 and cut in UTF-16 code units, as the system's buffers count them.
#pragma once

#include <cstddef>
#include <string>

namespace fetchora::sim {

std::u16string toUtf16(const std::string& utf8);
// Lone surrogates become U+FFFD.
std::string toUtf8(const std::u16string& utf16);
// The longest prefix of `utf8` that fits in `maxUnits` UTF-16 code units,
// never splitting a surrogate pair.
std::string cutToUnits(const std::string& utf8, std::size_t maxUnits);
std::size_t utf16Length(const std::string& utf8);

// ASCII-only case folding, as the system compares class names and titles.
std::string asciiLower(std::string s);
bool iequals(const std::string& a, const std::string& b);

}  // namespace fetchora::sim
