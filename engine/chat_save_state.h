// What the save stage knows of one chat window from one scan to the next.
//
// QQ opens one dialog per chat window and takes no other click of the chat
// while that dialog is open or on its way, so the chat is the scarce thing:
// this is the one place that says whose click is still unanswered (the
// dialog in flight), how often each offer failed, and which offers were
// given up. Offers are told apart one way only: by their name and how many
// new offers of that name the chat lists above them (QQ adds new offers at
// the end).
//
// An offer's stage moves only as the table in chat_save_state.cpp says
// (`NextStage`); every attempt ends in exactly one `SaveEvent`.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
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
// way: for this long the chat waits for it, its offer first and not clicked
// again, so that a late dialog comes while its own offer waits for it and
// never lands on another. A second click would still be on its way when
// the dialog came: a busy QQ takes it once the list has moved, on whatever
// then lies there (another offer's "另存为", a transfer's "取消"). A click
// without a dialog after the hold ended starts it again.
constexpr std::uint32_t kLateDialogMs = 10000;
// A busy QQ may bring a dialog much later still. Until this long after an
// unanswered click, the chat may be holding that dialog back and taking no
// other click: another offer whose click gets no dialog meanwhile is not
// blamed for it.
constexpr std::uint32_t kChatBusyMs = 60000;
}  // namespace retry_bound

// One offer of a chat window.
struct OfferId {
  std::string name;
  int sameNameIndex = 0;
  auto operator<=>(const OfferId&) const = default;
};

// Where an offer stands in the save stage of its chat. An offer whose
// target was recorded leaves the stage: the completion watcher follows its
// row from then on.
enum class OfferStage {
  Waiting,   // never failed
  Awaiting,  // its click got no dialog yet; the dialog may still come
  Failing,   // failed, tried again at a later scan after the others
  GivenUp,   // past the bound: its row closed failed; not clicked again while listed
  Saved,     // its dialog took the target
};

// How one attempt ended, decided once from what the dialogs showed and
// where the offer was. The first group counts against the offer.
enum class SaveEvent {
  NoDialog,        // clicked, and no dialog of the chat came in time
  NotTaken,        // its dialog came but did not take the target in time
  UnusableTarget,  // the target cannot be made; the dialog was closed unfilled
  ForeignName,     // its own click's dialog keeps proposing a name that is not the offer's
  Saved,           // its dialog took the target and the row has it
  NotOurs,         // the dialog that came answered an earlier click
  Missed,          // QQ's list moved under the click
  OutOfView,       // below the visible part of QQ's list: not clicked
  ChatBusy,        // no dialog while an earlier click of the chat is unanswered
  DialogCame,      // some dialog of the chat came: no click of it is unanswered any more
  StillAwaited,    // its click is unanswered: its dialog was waited for, unclicked, in vain
  Unlisted,        // QQ no longer lists the offer
};

bool CountsAgainst(SaveEvent e);

// The stage after `event`; `pastBound` tells whether a counted failure is
// the one that passes the bound.
OfferStage NextStage(OfferStage from, SaveEvent event, bool pastBound);

class ChatSaveState {
 public:
  OfferStage stage(const OfferId& offer) const;
  // Records how an attempt whose click was at `clickTick` ended; returns the
  // offer's stage afterwards (GivenUp once the bound is passed now).
  // `at`: where the click went.
  OfferStage record(const OfferId& offer, SaveEvent event, std::uint32_t clickTick, std::uint32_t now,
                    platform::Point at = {});
  // A dialog of the chat came: no click of it is unanswered any more.
  void dialogCame();
  // A closed failed row from before the task started again may stand for
  // this offer: it is tried again (the sender may have called that one back
  // and sent the name anew), but a give-up of it tells nothing new.
  void givenUpEarlier(const OfferId& offer);
  bool givenUpBefore(const OfferId& offer) const;
  // Its start message went: in this task, or before the task started again.
  void announced(const OfferId& offer);
  bool announcedBefore(const OfferId& offer) const;
  // The same for a resumed transfer, by its name, while the chat lists it.
  void resumeAnnounced(const std::string& name);
  bool resumeAnnouncedBefore(const std::string& name) const;
  // The all-offers folder dialog was asked for and did not come in time:
  // for a while the chat's offers go one by one, after a pause (the click
  // may still be on its way).
  void saveAllUnanswered(std::uint32_t clickTick);
  bool saveAllAwaited(std::uint32_t now) const;
  // False until the chat's first scan of this task has ended.
  bool scannedBefore() const { return scanned_; }
  void scanEnded() { scanned_ = true; }

  // The offer whose dialog may still come and is clicked first at `now`.
  std::optional<OfferId> awaited(std::uint32_t now) const;
  // The offer of the last unanswered click while the chat may still hold
  // a dialog back, whatever its hold: until kChatBusyMs after the chat's
  // first click without a dialog since its last dialog came. Later clicks
  // without a dialog do not lengthen that, or offers that never bring one
  // would excuse each other for ever.
  std::optional<OfferId> inFlight(std::uint32_t now) const;
  // A click without a dialog while another click was unanswered may itself
  // still be on its way (a busy QQ takes clicks late): for a hold's length
  // after it the chat gets no new click, and a dialog that comes ends that.
  bool clicksPaused(std::uint32_t now) const;
  // True while another offer's unanswered click may excuse this offer's
  // attempts: for kChatBusyMs from the first attempt it excused, at most.
  // An offer whose dialogs never come cannot so hide for ever behind
  // others that never bring one either.
  bool excusable(const OfferId& offer, std::uint32_t now) const;
  // Where the chat's unanswered click went.
  std::optional<platform::Point> unansweredAt() const;
  // 0 for an offer that never failed; otherwise higher for a later failure.
  std::uint64_t rank(const OfferId& offer) const;

  // A walk saw the chat's file panel and `listed[name]` new offers of each
  // name: what is no longer listed is forgotten.
  void listed(const std::map<std::string, int>& listed, const std::set<std::string>& resumes = {});
  bool empty() const { return offers_.empty() && !dialog_; }

 private:
  struct Tries {
    OfferStage stage = OfferStage::Waiting;
    int failures = 0;
    std::uint32_t firstClick = 0;
    std::uint64_t lastFailure = 0;
    bool givenUpBefore = false;
    bool announcedBefore = false;
    std::optional<std::uint32_t> excusedSince;
  };
  // The one unanswered click of the chat.
  struct Unanswered {
    OfferId offer;
    std::uint32_t since = 0;       // its hold runs from here
    std::uint32_t quietSince = 0;  // the chat's first click without a dialog since its last dialog
    platform::Point at;            // where the first of them went
  };

  std::map<OfferId, Tries> offers_;
  std::set<std::string> resumesAnnounced_;
  std::optional<Unanswered> dialog_;
  std::optional<std::uint32_t> saveAllClick_;
  std::optional<std::uint32_t> pausedSince_;
  bool scanned_ = false;
  std::uint64_t serial_ = 0;
};

}  // namespace fetchora::engine
