// Small text helpers of the naming code.
#pragma once

#include <string>
#include <string_view>

namespace fetchora::core {

// Removes spaces and control characters (everything up to U+0020) from
// both ends.
std::string TrimBlanks(std::string_view text);

// Replaces every occurrence of `what` (not empty) by `with`.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);

}  // namespace fetchora::core
