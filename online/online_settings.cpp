/*
 * Reads the online settings over their built-in defaults and builds server addresses from them.
 */
#include "online/online_settings.h"

#include "core/settings_store.h"
#include "core/text.h"

namespace fetchora::online {

OnlineSettings LoadOnlineSettings(core::SettingsStore& settings) {
  OnlineSettings s;
  s.WebServer = core::Trim(settings.readString(kWebServerKey, s.WebServer));
  s.AfterUpdatePage = core::Trim(settings.readString(kAfterUpdatePageKey, s.AfterUpdatePage));
  s.TrustedPublisher = core::Trim(settings.readString(kTrustedPublisherKey, s.TrustedPublisher));
  return s;
}

std::string ServerUrl(const OnlineSettings& settings, const std::string& path) {
  // Works on a copy and strips every slash at the end, so a base ending in "//" still meets `path`
  // with exactly one.
  std::string base = settings.WebServer;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

}  // namespace fetchora::online
