/*
 * Ties the online services together: a version the banner passes on goes straight to the updater's
 * check, and the pop-ups created here share one parameter set.
 */
#include "online/online_services.h"

#include "core/runtime.h"

namespace fetchora::online {

// The banner's callback holds `this`, so the object must stay at its address.
OnlineServices::OnlineServices(core::Runtime& rt, OnlineSettings settings, IUpdateHost& host,
                               IBannerBrowser& browser, std::shared_ptr<ISignatureVerifier> verifier)
    : rt_(rt),
      settings_(std::move(settings)),
      updater_(rt, host, settings_, std::move(verifier)),
      banner_(rt, settings_, browser, [this](const std::string& ver) { updater_.CheckUpdate(ver); }),
      random_(rt.os.clock().tickCount()) {}

std::unique_ptr<NewsPopup> OnlineServices::createPopup(INewsPopupWindow& window) {
  return std::make_unique<NewsPopup>(rt_, settings_, popParam_, window);
}

}  // namespace fetchora::online
