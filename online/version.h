// The program's own version and how version texts compare.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::online {

inline constexpr const char* kVersionText = "15.11.20";

// The version text with every "." removed, read as a decimal integer; 0 when
// that is not a number ("16.1.5" -> 1615, "beta" -> 0).
std::int64_t VersionNumber(const std::string& text);

}  // namespace fetchora::online
