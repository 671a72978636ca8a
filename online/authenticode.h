// Authenticode verification of PE files with OpenSSL: the signature over
// the signed content, the file digest that content carries, and the
// signer's certificate against the trusted publisher.
#pragma once

#include <string>

#include "online/signature_check.h"
#include "online/trusted_publisher.h"

namespace fetchora::online {

class AuthenticodeVerifier : public ISignatureVerifier {
 public:
  explicit AuthenticodeVerifier(TrustedPublisher publisher) : publisher_(std::move(publisher)) {}
  void verify(const std::string& fileBytes) override;

 private:
  TrustedPublisher publisher_;
};

}  // namespace fetchora::online
