// Whether a downloaded program file comes unaltered from the trusted
// publisher: its Authenticode signature must be valid and made with the
// publisher's certificate. A platform may check signatures with its own
// trust service; which signers count as the publisher is told to it.
#pragma once

#include <stdexcept>
#include <string>

namespace fetchora::platform {

// A file that must not be installed; what() says why.
class SignatureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ISignatureVerifier {
 public:
  virtual ~ISignatureVerifier() = default;
  // Throws SignatureError unless `fileBytes` is a signed PE file whose
  // signature holds and whose signer is the trusted publisher.
  virtual void verify(const std::string& fileBytes) = 0;
};

// The digests of a signer's certificate that a publisher may be pinned by.
struct PublisherDigests {
  std::string certSha1;    // raw bytes
  std::string certSha256;  // raw bytes
  std::string keySha256;   // raw bytes of the SubjectPublicKeyInfo digest
};

// Which signers are the trusted publisher.
class IPublisherPins {
 public:
  virtual ~IPublisherPins() = default;
  virtual bool empty() const = 0;
  virtual bool matches(const PublisherDigests& signer) const = 0;
};

}  // namespace fetchora::platform
