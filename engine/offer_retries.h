// How often the offers of the chat windows failed to be saved, and which
// of them were given up. An attempt that fails for a reason of its own
// counts against its offer; an offer past the bound is given up: its row is
// closed failed and it is not clicked again while QQ keeps listing it.
//
// An offer is known by its chat window, its name and how many offers of
// that name the chat lists above it (QQ adds new offers at the end).
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/types.h"

namespace fetchora::engine {

namespace retry_bound {
// An offer is given up once this many attempts failed...
constexpr int kAttempts = 3;
// ...and its first failed attempt is at least this old, so that scans that
// come quickly one after the other do not use up its attempts at once.
constexpr std::uint32_t kSpanMs = 10000;
// After a click whose dialog did not come, that dialog may still be on its
// way, and QQ takes no other click of the chat meanwhile: for this long
// after that first click the offer keeps being clicked first, so that a
// late dialog comes while its own offer waits for it and never lands on
// another one. A click without a dialog after the hold ended starts it
// again.
constexpr std::uint32_t kLateDialogMs = 10000;
}  // namespace retry_bound

struct OfferKey {
  platform::Hwnd chat = 0;
  std::string name;
  int sameNameIndex = 0;
  auto operator<=>(const OfferKey&) const = default;
};

class OfferRetries {
 public:
  // 0 for an offer that never failed; otherwise higher for a later failure.
  // Offers are tried in ascending order.
  std::uint64_t rank(const OfferKey& key) const;
  // Counts a failed attempt whose click was at `clickTick`; true when the
  // offer is past the bound now. `noDialog`: no dialog came for the click
  // (it may still be on its way).
  bool failed(const OfferKey& key, std::uint32_t clickTick, std::uint32_t now, bool noDialog);
  void saved(const OfferKey& key);
  // The offer is not clicked again while the chat lists it.
  void giveUp(const OfferKey& key);
  bool givenUp(const OfferKey& key) const;

  // The offer of the chat whose dialog may still be on its way at `now`.
  const OfferKey* awaitedDialog(platform::Hwnd chat, std::uint32_t now) const;

  // A walk of the chat saw its file panel and `listed[name]` new offers of
  // each name: what is no longer listed is forgotten.
  void listed(platform::Hwnd chat, const std::map<std::string, int>& listed);

 private:
  struct Tries {
    int failures = 0;
    std::uint32_t firstClick = 0;
    std::uint64_t lastFailure = 0;
    bool awaiting = false;  // a click of it got no dialog
    std::uint32_t awaitedSince = 0;
  };
  std::map<OfferKey, Tries> tries_;
  std::set<OfferKey> givenUp_;
  std::uint64_t serial_ = 0;
};

}  // namespace fetchora::engine
