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

namespace fetchora::engine {

namespace retry_bound {
// An offer is given up once this many attempts failed...
constexpr int kAttempts = 3;
// ...and its first failed attempt is at least this old, so that scans that
// come quickly one after the other do not use up its attempts at once.
constexpr std::uint32_t kSpanMs = 10000;
// After a click whose dialog did not come, that dialog may still be on its
// way: for this long the offer keeps being clicked first, so that a late
// dialog comes while its own offer waits for it and never lands on another.
// A click without a dialog after the hold ended starts it again.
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
  OfferStage record(const OfferId& offer, SaveEvent event, std::uint32_t clickTick, std::uint32_t now);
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
  // for a while the chat's offers go one by one.
  void saveAllUnanswered(std::uint32_t clickTick);
  bool saveAllAwaited(std::uint32_t now) const;
  // False until the chat's first scan of this task has ended.
  bool scannedBefore() const { return scanned_; }
  void scanEnded() { scanned_ = true; }

  // The offer whose dialog may still come and is clicked first at `now`.
  std::optional<OfferId> awaited(std::uint32_t now) const;
  // The offer of the last unanswered click while the chat may still hold
  // its dialog back, whatever its hold.
  std::optional<OfferId> inFlight(std::uint32_t now) const;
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
  };
  // The one unanswered click of the chat.
  struct Unanswered {
    OfferId offer;
    std::uint32_t since = 0;  // its hold runs from here
    std::uint32_t last = 0;   // the latest of its unanswered clicks
  };

  std::map<OfferId, Tries> offers_;
  std::set<std::string> resumesAnnounced_;
  std::optional<Unanswered> dialog_;
  std::optional<std::uint32_t> saveAllClick_;
  bool scanned_ = false;
  std::uint64_t serial_ = 0;
};

}  // namespace fetchora::engine
