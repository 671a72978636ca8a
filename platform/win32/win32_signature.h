// Checks a downloaded program file with the system's trust service
// (WinVerifyTrust, Authenticode) and then its signer against the trusted
// publisher of the settings.
#pragma once

#include <string>

#include "online/signature_check.h"
#include "online/trusted_publisher.h"

namespace fetchora::win32 {

class WinTrustVerifier : public online::ISignatureVerifier {
 public:
  explicit WinTrustVerifier(const std::string& trustedPublisher) : publisher_(trustedPublisher) {}
  // Throws SignatureError unless the file's signature holds and the signer
  // is the trusted publisher. A chain that ends in a root this computer
  // does not know is accepted: the signer itself is what is trusted.
  void verify(const std::string& fileBytes) override;

 private:
  online::TrustedPublisher publisher_;
};

}  // namespace fetchora::win32
