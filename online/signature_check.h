// Whether a downloaded program file comes unaltered from the trusted
// publisher: its Authenticode signature must be valid and made with the
// publisher's certificate.
#pragma once

#include <memory>
#include <string>

#include "platform/signature_verifier.h"

namespace fetchora::online {

using platform::ISignatureVerifier;
using platform::SignatureError;

// The verifier of this build for the publisher setting (thumbprints or key
// digests, see OnlineSettings::TrustedPublisher). A build without a
// signature library gets one that refuses every file.
std::unique_ptr<ISignatureVerifier> MakePublisherVerifier(const std::string& trustedPublisher);

}  // namespace fetchora::online
