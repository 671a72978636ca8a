/*
 * Tries the web-browser control in the strip and falls back to a BannerStrip fed by the fetching
 * browser. settle reports the outcome to the choice: from inside the constructor when the control
 * cannot be made, otherwise when the probe answers.
 */
#include "app/win32/view/web_banner_view.h"

#include <utility>

namespace fetchora::win32::view {

BannerView::BannerView(HWND strip, online::ChoosingBannerBrowser& choice,
                       online::FetchingBannerBrowser& pages, std::string site,
                       std::function<void()> documentComplete)
    : strip_(strip), choice_(choice), pages_(pages), site_(std::move(site)) {
  try {
    web_ = std::make_unique<WebBannerBrowser>(strip, std::move(documentComplete));
  } catch (const std::exception&) {
    settle(false);
    return;
  }
  choice_.beginTrial(*web_);
  web_->probe(kProbeMs, [this](bool works) { settle(works); });
}

void BannerView::settle(bool works) {
  if (!works) {
    // Hidden, not destroyed: this can run inside the control's own probe callback.
    if (web_) web_->hide();
    text_ = std::make_unique<BannerStrip>(strip_, pages_, site_);
  }
  choice_.settle(works);
}

}  // namespace fetchora::win32::view
