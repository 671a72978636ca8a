/*
 * Forwards browser calls to one of two browsers and holds back navigation while the candidate is
 * on trial.
 */
#include "online/banner_browser_choice.h"

#include <utility>

namespace fetchora::online {

void ChoosingBannerBrowser::beginTrial(IBannerBrowser& candidate) {
  candidate_ = &candidate;
  state_ = State::Trying;
}

void ChoosingBannerBrowser::settle(bool candidateWorks) {
  if (state_ != State::Trying) return;
  state_ = candidateWorks ? State::Candidate : State::Fallback;
  if (!candidateWorks) candidate_ = nullptr;
  // The state is already set, so chosen() gives the final browser; the exchange empties waiting_
  // first, so the address goes out once.
  if (std::optional<std::string> url = std::exchange(waiting_, std::nullopt)) chosen().navigate(*url);
}

void ChoosingBannerBrowser::navigate(const std::string& url) {
  if (state_ == State::Trying)
    waiting_ = url;  // a later navigation replaces an earlier one
  else
    chosen().navigate(url);
}

}  // namespace fetchora::online
