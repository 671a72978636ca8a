// The trusted publisher as the settings name it: a list of hex digests,
// each either a certificate thumbprint (SHA-1 or SHA-256 of the
// certificate) or the SHA-256 of the certificate's public key
// (SubjectPublicKeyInfo). Blanks and colons inside a digest are ignored, so
// a thumbprint can be pasted as the system's certificate view shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/signature_verifier.h"

namespace fetchora::online {

using platform::PublisherDigests;

class TrustedPublisher : public platform::IPublisherPins {
 public:
  // Entries are separated by "," or ";"; an entry that is not 20 or 32
  // bytes of hex is ignored.
  explicit TrustedPublisher(const std::string& setting);

  bool empty() const override { return pins_.empty(); }
  bool matches(const PublisherDigests& signer) const override;

 private:
  std::vector<std::string> pins_;  // raw digest bytes
};

}  // namespace fetchora::online
