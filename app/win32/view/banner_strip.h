// The banner strip at the bottom of the main window, where the system's
// web-browser control is not used: it shows the text of the banner
// browser's current page, green on white. It never takes the focus, so no
// key reaches it.
// A click opens the web server's site in the default browser.
#pragma once

#include <windows.h>

#include <string>

#include "app/win32/view/gdi.h"
#include "online/fetching_browser.h"

namespace fetchora::win32::view {

class BannerStrip {
 public:
  // Fills `parent` (the strip's place in the main window).
  BannerStrip(HWND parent, online::FetchingBannerBrowser& browser, std::string site);
  ~BannerStrip();
  BannerStrip(const BannerStrip&) = delete;
  BannerStrip& operator=(const BannerStrip&) = delete;

  static LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

 private:
  LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp);
  void paint();

  online::FetchingBannerBrowser& browser_;
  std::string site_;
  HWND hwnd_ = nullptr;
  UniqueFont font_;
};

}  // namespace fetchora::win32::view
