/*
 * Turns the publisher setting into raw digests once, then compares a signer's digests with them.
 */
#include "online/trusted_publisher.h"

#include <optional>

namespace fetchora::online {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One foreign character voids the whole entry; it is not skipped like a blank.
std::optional<std::string> DigestFromHex(const std::string& entry) {
  std::string nibbles;
  for (char c : entry) {
    if (c == ' ' || c == ':' || c == '\t') continue;
    if (HexValue(c) < 0) return std::nullopt;
    nibbles += c;
  }
  // 40 digits make a 20-byte SHA-1, 64 a 32-byte SHA-256.
  if (nibbles.size() != 40 && nibbles.size() != 64) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < nibbles.size(); i += 2)
    bytes += static_cast<char>(HexValue(nibbles[i]) * 16 + HexValue(nibbles[i + 1]));
  return bytes;
}

}  // namespace

TrustedPublisher::TrustedPublisher(const std::string& setting) {
  std::size_t begin = 0;
  // An empty setting passes through once as an empty entry, which is dropped.
  while (begin <= setting.size()) {
    std::size_t end = setting.find_first_of(",;", begin);
    if (end == std::string::npos) end = setting.size();
    if (auto digest = DigestFromHex(setting.substr(begin, end - begin))) pins_.push_back(*digest);
    begin = end + 1;
  }
}

bool TrustedPublisher::matches(const PublisherDigests& signer) const {
  // The pin's length tells which digests it is compared with; without pins nothing matches.
  for (const std::string& pin : pins_) {
    if (pin.size() == 20 && pin == signer.certSha1) return true;
    if (pin.size() == 32 && (pin == signer.certSha256 || pin == signer.keySha256)) return true;
  }
  return false;
}

}  // namespace fetchora::online
