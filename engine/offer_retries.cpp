/*
 * Counts failed attempts per offer in one map and keeps the offers given up in a set. A failure
 * creates or updates an entry, saving or giving up erases it, and a walk of the chat drops what is
 * no longer listed. A serial number raised at each failure orders the retries.
 */
#include "engine/offer_retries.h"

#include <iterator>

namespace fetchora::engine {

namespace {

std::uint32_t ticksSince(std::uint32_t from, std::uint32_t now) {
  // From 0xFFFFFFF0 to 0x10 this gives 32 ms.
  return now - from;  // tick counts wrap; the difference does not
}

template <typename Container>
void forgetUnlisted(Container& c, platform::Hwnd chat, const std::map<std::string, int>& listed) {
  for (auto it = c.begin(); it != c.end();) {
    const OfferKey& key = [&]() -> const OfferKey& {
      if constexpr (requires { it->first; })
        return it->first;
      else
        return *it;
    }();
    const auto count = listed.find(key.name);
    // With two listed, indexes 0 and 1 stay and 2 goes; keys of other chats are kept.
    const bool gone = key.chat == chat && (count == listed.end() || key.sameNameIndex >= count->second);
    it = gone ? c.erase(it) : std::next(it);
  }
}

}  // namespace

std::uint64_t OfferRetries::rank(const OfferKey& key) const {
  const auto it = tries_.find(key);
  return it == tries_.end() ? 0 : it->second.lastFailure;
}

bool OfferRetries::failed(const OfferKey& key, std::uint32_t clickTick, std::uint32_t now, bool noDialog) {
  Tries& t = tries_[key];
  if (t.failures++ == 0) t.firstClick = clickTick;
  // A click after the hold of an earlier one ended may bring a late dialog
  // of its own: the hold starts again.
  if (noDialog && (!t.awaiting || ticksSince(t.awaitedSince, clickTick) >= retry_bound::kLateDialogMs)) {
    t.awaiting = true;
    t.awaitedSince = clickTick;
  }
  t.lastFailure = ++serial_;
  // Both bounds must hold: a third failure 4 s after the first click returns false, a fourth at 10
  // s true.
  return t.failures >= retry_bound::kAttempts && ticksSince(t.firstClick, now) >= retry_bound::kSpanMs;
}

void OfferRetries::saved(const OfferKey& key) {
  tries_.erase(key);
}

void OfferRetries::giveUp(const OfferKey& key) {
  tries_.erase(key);
  givenUp_.insert(key);
}

bool OfferRetries::givenUp(const OfferKey& key) const {
  return givenUp_.count(key) != 0;
}

const OfferKey* OfferRetries::awaitedDialog(platform::Hwnd chat, std::uint32_t now) const {
  const OfferKey* awaited = nullptr;
  std::uint64_t latest = 0;
  for (const auto& [key, t] : tries_) {
    if (key.chat != chat || !t.awaiting || ticksSince(t.awaitedSince, now) >= retry_bound::kLateDialogMs)
      continue;
    if (t.lastFailure > latest) {
      latest = t.lastFailure;
      awaited = &key;
    }
  }
  // Points into tries_: the pointer dangles once saved, giveUp or listed erases that entry.
  return awaited;
}

void OfferRetries::listed(platform::Hwnd chat, const std::map<std::string, int>& listed) {
  forgetUnlisted(tries_, chat, listed);
  forgetUnlisted(givenUp_, chat, listed);
}

}  // namespace fetchora::engine
