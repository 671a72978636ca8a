// Appending little-endian integers to a byte string.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::store {

inline void PutU8(std::string& out, std::uint8_t v) {
  out += static_cast<char>(v);
}
inline void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
// Low half first: 0x12345678 is appended as 78 56 34 12.
inline void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}
// Overwrites four bytes that must already exist, so at + 4 may not exceed the string's size; it
// fills in values known only after later data is built.
inline void SetU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace fetchora::store
