// Standard Base64 (RFC 4648 alphabet, "=" padding).
#pragma once

#include <optional>
#include <string>

namespace fetchora::online {

// The decoded bytes; line breaks and blanks inside are skipped. nullopt
// for text that is not Base64.
std::optional<std::string> DecodeBase64(const std::string& text);

}  // namespace fetchora::online
