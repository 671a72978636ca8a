// The online services as the main window holds them: the update check, the
// banner and the news pop-up's schedule and parameters.
//
// The main window, on its UI thread:
//   FormCreate step 8:   PopTime.interval = services.firstPopInterval()
//   FormCreate step 19:  services.banner().start()
//   MvWebBrowserDocumentComplete: services.banner().MvWebBrowserDocumentComplete()
//   MvWebBrowserKeyUp:   MvWebBrowserKeyUp(key)
//   PopTimeTimer:        PopTime.interval = services.nextPopInterval(); then
//                        ShowNewsPopup: services.createPopup(window) and show it
//   program end:         keep the services (and the runtime) until the process
//                        ends while updater().running().
#pragma once

#include <memory>

#include "online/banner.h"
#include "online/news_popup.h"
#include "online/online_settings.h"
#include "online/pop_param.h"
#include "online/pop_schedule.h"
#include "online/update_check.h"

namespace fetchora::online {

class OnlineServices {
 public:
  OnlineServices(core::Runtime& rt, OnlineSettings settings, IUpdateHost& host, IBannerBrowser& browser,
                 std::shared_ptr<ISignatureVerifier> verifier = nullptr);

  const OnlineSettings& settings() const { return settings_; }
  Updater& updater() { return updater_; }
  Banner& banner() { return banner_; }
  TPopParam& popParam() { return popParam_; }

  std::uint32_t firstPopInterval() { return FirstPopInterval(random_); }
  std::uint32_t nextPopInterval() { return NextPopInterval(random_); }
  // A new pop-up (it fetches its page now); the window shows it.
  std::unique_ptr<NewsPopup> createPopup(INewsPopupWindow& window);

 private:
  core::Runtime& rt_;
  OnlineSettings settings_;
  Updater updater_;
  Banner banner_;
  RandomSource random_;
  TPopParam popParam_;
};

}  // namespace fetchora::online
