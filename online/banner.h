// The banner: a small web page in the bottom strip of the main window. The
// served page reports the latest version in its cookie VER; when it does
// not arrive, a page built into the program is shown instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "online/online_settings.h"

namespace fetchora::core {
struct Runtime;
}

namespace fetchora::online {

inline constexpr const char* kServedBannerMarker = "WebMain";
inline constexpr const char* kFallbackBannerMarker = "WebSelf";
// The fallback page goes into the file of the scratch editor EdtLog.
inline constexpr const char* kFallbackBannerFile = "EdtLog.dat";

// The embedded browser of the strip (MvWebBrowser).
class IBannerBrowser {
 public:
  virtual ~IBannerBrowser() = default;
  virtual void navigate(const std::string& url) = 0;
  // The body of the browser's document: scroll "no", border "none",
  // margin "0px".
  virtual void fitBody() = 0;
  // The completed frame's document: its body's outer HTML, its cookies.
  virtual std::string bodyOuterHtml() = 0;
  virtual std::string cookie() = 0;
  // The lines of the hidden editor EdtLog are emptied.
  virtual void clearScratchList() = 0;
};

class Banner {
 public:
  // `checkUpdate` gets the VER value of every served banner page.
  Banner(core::Runtime& rt, OnlineSettings settings, IBannerBrowser& browser,
         std::function<void(const std::string&)> checkUpdate);

  // The served page: base address + "/Fetchora.htm?v=" + version.
  std::string pageUrl() const;
  // The first load, at start-up.
  void start();
  // MvWebBrowserDocumentComplete; errors inside are swallowed.
  void MvWebBrowserDocumentComplete();
  // Busy mark (the browser's tag): 1 while navigating to the fallback page.
  int busy() const { return busy_; }

 private:
  void showFallback();

  core::Runtime& rt_;
  OnlineSettings settings_;
  IBannerBrowser& browser_;
  std::function<void(const std::string&)> checkUpdate_;
  int busy_ = 0;
};

// MvWebBrowserKeyUp: every key in the strip is swallowed.
inline void MvWebBrowserKeyUp(std::uint16_t& key) {
  key = 0;
}

// The value of the cookie `name` (ASCII case ignored), pairs split at ";"
// and blanks; empty when there is none.
std::string CookieValue(const std::string& cookies, const std::string& name);

// The built-in page (UTF-8); it carries the marker "WebSelf".
std::string FallbackBannerHtml(const OnlineSettings& settings);

}  // namespace fetchora::online
