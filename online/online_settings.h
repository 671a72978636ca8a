// The settings of the online services: the web server, the page opened
// after a self-update and the publisher whose signature a download must
// carry.
#pragma once

#include <cstdint>
#include <string>

#include "online/page_fetch.h"
#include "online/version.h"

namespace fetchora::core {
class SettingsStore;
}

namespace fetchora::online {

// The defaults are the values the program was built with (online/version.h):
// a build without a web server of its own points at a reserved name that
// never resolves, so that an unconfigured program fails quietly, and one
// without a trusted publisher refuses to update.
inline constexpr const char* kAfterUpdatePagePath = "/product/Fetchora_Updated.html";

// Keys in the settings section.
inline constexpr const char* kWebServerKey = "WebServer";
inline constexpr const char* kAfterUpdatePageKey = "AfterUpdatePage";
inline constexpr const char* kTrustedPublisherKey = "UpdatePublisher";

struct OnlineSettings {
  std::string WebServer = kBuiltInWebServer;  // base address, no trailing slash
  std::string AfterUpdatePage = std::string(kBuiltInWebServer) + kAfterUpdatePagePath;
  // SHA-256 (or SHA-1) thumbprints of the publisher's certificate or SHA-256
  // digests of its public key, in hex, separated by "," or ";".
  std::string TrustedPublisher = kBuiltInTrustedPublisher;
  // Built in, never read from the settings: the manifest this copy reads
  // and the files it accepts are those of its own architecture.
  std::string Architecture = kBuiltInArchitecture;
  std::uint32_t DownloadTimeoutMs = 60000;
  // The largest file of an update (the files are a few megabytes) and the
  // largest page (banner, pop-up page, manifest: a few kilobytes).
  std::uint64_t MaxFileBytes = 32ull << 20;
  std::uint64_t MaxPageBytes = kMaxPageBytes;
  // The pop-up page is fetched on the UI thread: keep this short.
  std::uint32_t PopPageTimeoutMs = 5000;
  // The banner page loads on a thread of its own.
  std::uint32_t BannerTimeoutMs = 15000;
};

// Reads the three addresses from the settings, each with its default.
OnlineSettings LoadOnlineSettings(core::SettingsStore& settings);

// The base address followed by `path` (which starts with "/").
std::string ServerUrl(const OnlineSettings& settings, const std::string& path);

}  // namespace fetchora::online
