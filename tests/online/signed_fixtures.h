// Small PE files made in the test, and a publisher that signs them with
// osslsigncode and a certificate made with openssl.
#pragma once

#include <filesystem>
#include <string>

namespace fetchora::online::testing {

// A minimal 64-bit PE image with one section holding `payload`.
std::string MinimalPe(const std::string& payload);

// A folder of its own with a self-signed code-signing certificate.
class TestPublisher {
 public:
  explicit TestPublisher(const std::string& name);
  ~TestPublisher();
  TestPublisher(const TestPublisher&) = delete;
  TestPublisher& operator=(const TestPublisher&) = delete;

  // The Authenticode-signed copy of `pe` (SHA-256 digest).
  std::string sign(const std::string& pe) const;
  // The certificate's SHA-256 thumbprint as openssl prints it ("AB:CD:...").
  std::string thumbprint() const;
  // The SHA-256 of the certificate's public key (SubjectPublicKeyInfo), hex.
  std::string keyDigest() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace fetchora::online::testing
