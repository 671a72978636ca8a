// The settings of the online services: the web server, the page opened
// after a self-update and the publisher whose signature a download must
// carry.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::core {
class SettingsStore;
}

namespace fetchora::online {

// Defaults point at a reserved name that never resolves, so that an
// unconfigured program fails quietly.
inline constexpr const char* kDefaultWebServer = "http://fetchora.invalid";
inline constexpr const char* kDefaultAfterUpdatePage =
    "http://fetchora.invalid/product/Fetchora_Updated.html";
// No publisher is trusted until one is configured: every download is
// refused.
inline constexpr const char* kDefaultTrustedPublisher = "";

// Keys in the settings section.
inline constexpr const char* kWebServerKey = "WebServer";
inline constexpr const char* kAfterUpdatePageKey = "AfterUpdatePage";
inline constexpr const char* kTrustedPublisherKey = "UpdatePublisher";

struct OnlineSettings {
  std::string WebServer = kDefaultWebServer;  // base address, no trailing slash
  std::string AfterUpdatePage = kDefaultAfterUpdatePage;
  // SHA-256 (or SHA-1) thumbprints of the publisher's certificate or SHA-256
  // digests of its public key, in hex, separated by "," or ";".
  std::string TrustedPublisher = kDefaultTrustedPublisher;
  std::uint32_t DownloadTimeoutMs = 60000;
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
