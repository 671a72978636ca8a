// The banner in the strip at the bottom of the main window: in the system's
// web-browser control when that can show pages; otherwise (no control, no
// browser engine, a blank page that never shows) the pages the program
// loads itself, drawn as text by the banner strip.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/win32/view/banner_strip.h"
#include "app/win32/view/web_banner_browser.h"
#include "online/banner_browser_choice.h"
#include "online/fetching_browser.h"

namespace fetchora::win32::view {

class BannerView {
 public:
  // How long the control may take to show a blank page.
  static constexpr std::uint32_t kProbeMs = 10000;

  // `choice` is the banner's browser, in front of `pages`; `documentComplete`
  // runs the banner's handler. The trial starts at once; the banner's first
  // navigation waits for it.
  BannerView(HWND strip, online::ChoosingBannerBrowser& choice, online::FetchingBannerBrowser& pages,
             std::string site, std::function<void()> documentComplete);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  bool usesWebControl() const { return choice_.usesCandidate(); }

 private:
  void settle(bool works);

  HWND strip_;
  online::ChoosingBannerBrowser& choice_;
  online::FetchingBannerBrowser& pages_;
  std::string site_;
  // A control that failed stays, hidden, until the view goes: its outcome
  // comes from a message of its own window.
  std::unique_ptr<WebBannerBrowser> web_;
  std::unique_ptr<BannerStrip> text_;
};

}  // namespace fetchora::win32::view
