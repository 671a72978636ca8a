// Whether a downloaded program file comes unaltered from the trusted
// publisher: its Authenticode signature must be valid and made with the
// publisher's certificate.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace fetchora::online {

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

// The verifier of this build for the publisher setting (thumbprints or key
// digests, see OnlineSettings::TrustedPublisher). A build without a
// signature library gets one that refuses every file.
std::unique_ptr<ISignatureVerifier> MakePublisherVerifier(const std::string& trustedPublisher);

}  // namespace fetchora::online
