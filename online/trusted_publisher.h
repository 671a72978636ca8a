// The trusted publisher as the settings name it: a list of hex digests,
// each either a certificate thumbprint (SHA-1 or SHA-256 of the
// certificate) or the SHA-256 of the certificate's public key
// (SubjectPublicKeyInfo). Blanks and colons inside a digest are ignored, so
// a thumbprint can be pasted as the system's certificate view shows it.
#pragma once

#include <string>
#include <vector>

namespace fetchora::online {

struct PublisherDigests {
  std::string certSha1;    // raw bytes
  std::string certSha256;  // raw bytes
  std::string keySha256;   // raw bytes of the SubjectPublicKeyInfo digest
};

class TrustedPublisher {
 public:
  // Entries are separated by "," or ";"; an entry that is not 20 or 32
  // bytes of hex is ignored.
  explicit TrustedPublisher(const std::string& setting);

  bool empty() const { return pins_.empty(); }
  bool matches(const PublisherDigests& signer) const;

 private:
  std::vector<std::string> pins_;  // raw digest bytes
};

}  // namespace fetchora::online
