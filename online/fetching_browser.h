// A banner browser that loads pages itself, without a web-browser control:
// served pages with the HTTP client on a thread of its own, file:/// pages
// from the disk. It runs no script and draws nothing; a view may show
// visibleText() (where the system's browser control is missing, and on the
// simulated desktop).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "online/banner.h"
#include "platform/platform.h"

namespace fetchora::online {

class FetchingBannerBrowser : public IBannerBrowser {
 public:
  // When a page is in, `loadedMessage` is posted to `window`; its handler
  // calls takeLoaded() on the UI thread.
  FetchingBannerBrowser(platform::Platform& os, platform::Hwnd window, std::uint32_t loadedMessage,
                        std::uint32_t timeoutMs);

  void navigate(const std::string& url) override;
  void fitBody() override {}
  std::string bodyOuterHtml() override { return html_; }
  std::string cookie() override { return cookies_; }
  void clearScratchList() override {}

  // Makes the page that came in the current document; false when there is
  // none (or a later navigation replaced it). The document is then
  // complete: the banner's handler runs next.
  bool takeLoaded();
  // Called on the UI thread whenever the document changed.
  void setOnDocument(std::function<void()> onDocument) { onDocument_ = std::move(onDocument); }
  const std::string& address() const { return address_; }
  // The document's text without its markup, blanks collapsed.
  std::string visibleText() const;

 private:
  // What a navigation brings; shared with the loading thread.
  struct Loading {
    std::mutex mutex;  // guards the fields below only
    std::uint64_t generation = 0;
    bool ready = false;
    std::string address, html, cookies;
  };
  // Any thread: hands a page in unless a later navigation replaced it.
  static void Deliver(Loading& loading, platform::Platform& os, platform::Hwnd window, std::uint32_t message,
                      std::uint64_t generation, const std::string& address, std::string html,
                      std::string cookies);

  platform::Platform& os_;
  platform::Hwnd window_;
  std::uint32_t loadedMessage_;
  std::uint32_t timeoutMs_;
  std::shared_ptr<Loading> loading_ = std::make_shared<Loading>();
  std::function<void()> onDocument_;
  std::string address_, html_, cookies_;
};

// The text of an HTML page as a reader sees it: no tags, no head, style or
// script, entities for blanks and brackets resolved, blanks collapsed.
std::string HtmlVisibleText(const std::string& html);

}  // namespace fetchora::online
