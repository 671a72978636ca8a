// The program's own version, the other values fixed when it is built, and
// how version texts compare.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::online {

// The version text ("15.11.20"), shown in the caption and on the About
// tab and compared by the update check.
extern const char* const kVersionText;
// The web server's base address (no trailing slash) and the trusted
// publisher of updates that the settings fall back to.
extern const char* const kBuiltInWebServer;
extern const char* const kBuiltInTrustedPublisher;
// The Windows architecture the program was built for: "x64" or "x86"
// (online/update_architecture.h); the native build counts as "x64".
extern const char* const kBuiltInArchitecture;

// The version text with every "." removed, read as a decimal integer; 0 when
// that is not a number ("16.1.5" -> 1615, "beta" -> 0).
std::int64_t VersionNumber(const std::string& text);

}  // namespace fetchora::online
