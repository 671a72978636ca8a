// Small PE files made in the test, and a publisher that signs them with
// osslsigncode and a certificate made with openssl.
#pragma once

#include <filesystem>
#include <string>

namespace fetchora::online::testing {

// A minimal 64-bit PE image with one section holding `payload` and, when
// `versionResource` is not empty, a resource section with it as the
// version resource.
std::string MinimalPe(const std::string& payload, const std::string& versionResource = "");

// A version resource (VS_VERSIONINFO) with the file version `version`
// ("15.12.01") and the string OriginalFilename `originalFilename`.
std::string VersionResource(const std::string& originalFilename, const std::string& version);

// A program file or library as a release carries it: a PE image with a
// version resource.
std::string ReleaseFile(const std::string& originalFilename, const std::string& version);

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
