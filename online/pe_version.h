// The version resource of a PE file (program or library): the file version
// of its fixed part and the name the file was built under
// ("OriginalFilename"). Both lie inside what the file's signature covers.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/signature_check.h"

namespace fetchora::online {

// Four 16-bit numbers, most significant first.
struct FileVersion {
  std::array<std::uint16_t, 4> parts{};
  auto operator<=>(const FileVersion&) const = default;
  // "15.11.20" for 15.11.20.0; the fourth number only when it is not 0.
  std::string text() const;
};

// "15.11.20" -> 15.11.20.0 (up to four numbers joined by dots, each below
// 65536); throws std::invalid_argument for anything else.
FileVersion ParseFileVersion(const std::string& text);

struct PeVersionInfo {
  FileVersion fileVersion;
  std::string originalFilename;  // UTF-8; empty when the resource names none
};

// A PE file without a version resource.
class NoVersionResource : public SignatureError {
 public:
  NoVersionResource() : SignatureError("the file carries no version resource") {}
};

// Throws SignatureError when the bytes are no PE file or carry no readable
// version resource (NoVersionResource when there is none at all).
PeVersionInfo ReadPeVersionInfo(std::string_view file);

}  // namespace fetchora::online
