#include "engine/chat_save_state.h"

#include <array>
#include <iterator>

namespace fetchora::engine {

namespace {

std::uint32_t ticksSince(std::uint32_t from, std::uint32_t now) {
  return now - from;  // tick counts wrap; the difference does not
}

using S = OfferStage;
using E = SaveEvent;

// Every move of an offer's stage that is not "stay where it is". A counted
// failure that passes the bound gives the offer up from any stage it can
// fail in; QQ no longer listing an offer forgets it from every stage.
struct Move {
  S from;
  E event;
  S to;
};
constexpr std::array kMoves{
    Move{S::Waiting, E::NoDialog, S::Awaiting},
    Move{S::Waiting, E::NotTaken, S::Failing},
    Move{S::Waiting, E::UnusableTarget, S::Failing},
    Move{S::Waiting, E::ForeignName, S::Failing},
    Move{S::Waiting, E::Saved, S::Saved},
    Move{S::Awaiting, E::NotTaken, S::Failing},
    Move{S::Awaiting, E::UnusableTarget, S::Failing},
    Move{S::Awaiting, E::ForeignName, S::Failing},
    Move{S::Awaiting, E::NotOurs, S::Failing},
    Move{S::Awaiting, E::DialogCame, S::Failing},
    Move{S::Awaiting, E::Saved, S::Saved},
    Move{S::Failing, E::NoDialog, S::Awaiting},
    Move{S::Failing, E::Saved, S::Saved},
};

}  // namespace

bool CountsAgainst(SaveEvent e) {
  return e == E::NoDialog || e == E::NotTaken || e == E::UnusableTarget || e == E::ForeignName;
}

OfferStage NextStage(OfferStage from, SaveEvent event, bool pastBound) {
  if (event == E::Unlisted) return S::Waiting;
  if (from == S::GivenUp || from == S::Saved) return from;
  if (CountsAgainst(event) && pastBound) return S::GivenUp;
  for (const Move& m : kMoves)
    if (m.from == from && m.event == event) return m.to;
  return from;
}

OfferStage ChatSaveState::stage(const OfferId& offer) const {
  const auto it = offers_.find(offer);
  return it == offers_.end() ? S::Waiting : it->second.stage;
}

OfferStage ChatSaveState::record(const OfferId& offer, SaveEvent event, std::uint32_t clickTick,
                                 std::uint32_t now, platform::Point at) {
  Tries& t = offers_[offer];
  bool pastBound = false;
  if (CountsAgainst(event)) {
    if (t.failures++ == 0) t.firstClick = clickTick;
    t.lastFailure = ++serial_;
    pastBound = t.failures >= retry_bound::kAttempts && ticksSince(t.firstClick, now) >= retry_bound::kSpanMs;
  }
  t.stage = NextStage(t.stage, event, pastBound);
  if (event == E::NoDialog) {
    // The hold runs from the first unanswered click of the offer; a click
    // after it ended may bring a late dialog of its own and starts it again.
    const bool holdGoesOn = dialog_ && dialog_->offer == offer &&
                            ticksSince(dialog_->since, clickTick) < retry_bound::kLateDialogMs;
    // The chat has been quiet since its first unanswered click: a later one
    // does not make it any likelier that QQ still holds a dialog back.
    const std::uint32_t quietSince = dialog_ ? dialog_->quietSince : clickTick;
    if (!holdGoesOn) dialog_ = Unanswered{offer, clickTick, quietSince, at};
  } else if (event == E::ChatBusy) {
    pausedSince_ = clickTick;
    if (!t.excusedSince) t.excusedSince = clickTick;
  } else if (event != E::Missed && event != E::OutOfView && event != E::StillAwaited) {
    dialog_.reset();  // a dialog of the chat came
    pausedSince_.reset();
  }
  const OfferStage after = t.stage;
  if (after == S::Saved) offers_.erase(offer);
  return after;
}

void ChatSaveState::givenUpEarlier(const OfferId& offer) {
  offers_[offer].givenUpBefore = true;
}

bool ChatSaveState::givenUpBefore(const OfferId& offer) const {
  const auto it = offers_.find(offer);
  return it != offers_.end() && it->second.givenUpBefore;
}

void ChatSaveState::announced(const OfferId& offer) {
  offers_[offer].announcedBefore = true;
}

bool ChatSaveState::announcedBefore(const OfferId& offer) const {
  const auto it = offers_.find(offer);
  return it != offers_.end() && it->second.announcedBefore;
}

void ChatSaveState::saveAllUnanswered(std::uint32_t clickTick) {
  saveAllClick_ = clickTick;
  pausedSince_ = clickTick;  // that click may still be on its way
}

bool ChatSaveState::saveAllAwaited(std::uint32_t now) const {
  return saveAllClick_ && ticksSince(*saveAllClick_, now) < retry_bound::kChatBusyMs;
}

void ChatSaveState::dialogCame() {
  dialog_.reset();
  pausedSince_.reset();
  for (auto& [id, t] : offers_)
    if (t.stage == S::Awaiting) t.stage = NextStage(t.stage, E::DialogCame, false);
}

std::optional<OfferId> ChatSaveState::awaited(std::uint32_t now) const {
  if (!dialog_ || stage(dialog_->offer) != S::Awaiting) return std::nullopt;
  if (ticksSince(dialog_->since, now) >= retry_bound::kLateDialogMs) return std::nullopt;
  return dialog_->offer;
}

std::optional<OfferId> ChatSaveState::inFlight(std::uint32_t now) const {
  if (!dialog_ || ticksSince(dialog_->quietSince, now) >= retry_bound::kChatBusyMs) return std::nullopt;
  return dialog_->offer;
}

bool ChatSaveState::excusable(const OfferId& offer, std::uint32_t now) const {
  const auto it = offers_.find(offer);
  if (it == offers_.end() || !it->second.excusedSince) return true;
  return ticksSince(*it->second.excusedSince, now) < retry_bound::kChatBusyMs;
}

bool ChatSaveState::clicksPaused(std::uint32_t now) const {
  return pausedSince_ && ticksSince(*pausedSince_, now) < retry_bound::kLateDialogMs;
}

std::optional<platform::Point> ChatSaveState::unansweredAt() const {
  if (!dialog_) return std::nullopt;
  return dialog_->at;
}

std::uint64_t ChatSaveState::rank(const OfferId& offer) const {
  const auto it = offers_.find(offer);
  return it == offers_.end() ? 0 : it->second.lastFailure;
}

void ChatSaveState::resumeAnnounced(const std::string& name) {
  resumesAnnounced_.insert(name);
}

bool ChatSaveState::resumeAnnouncedBefore(const std::string& name) const {
  return resumesAnnounced_.contains(name);
}

void ChatSaveState::listed(const std::map<std::string, int>& listed, const std::set<std::string>& resumes) {
  std::erase_if(resumesAnnounced_, [&](const std::string& name) { return !resumes.contains(name); });
  const auto gone = [&](const OfferId& id) {
    const auto count = listed.find(id.name);
    return count == listed.end() || id.sameNameIndex >= count->second;
  };
  for (auto it = offers_.begin(); it != offers_.end();)
    it = gone(it->first) ? offers_.erase(it) : std::next(it);
  if (dialog_ && gone(dialog_->offer)) dialog_.reset();
}

}  // namespace fetchora::engine
