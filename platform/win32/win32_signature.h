// Checks a downloaded program file with the system's trust service
// (WinVerifyTrust, Authenticode) and then its signer against the trusted
// publisher of the settings.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/signature_verifier.h"

namespace fetchora::win32 {

class WinTrustVerifier : public platform::ISignatureVerifier {
 public:
  explicit WinTrustVerifier(std::unique_ptr<const platform::IPublisherPins> trustedPublisher)
      : publisher_(std::move(trustedPublisher)) {}
  // Throws SignatureError unless the file's signature holds and the signer
  // is the trusted publisher. A chain that ends in a root this computer
  // does not know is accepted: the signer itself is what is trusted.
  void verify(const std::string& fileBytes) override;

 private:
  std::unique_ptr<const platform::IPublisherPins> publisher_;
};

}  // namespace fetchora::win32
