// One scan of a chat window: the walk over its accessibility tree, the
// no-offer check that lets intake skip windows without a file panel, and
// the save stage that has QQ save the offers found.
//
// The save stage keeps one ChatSaveState per chat window: the only place
// that knows whose click is unanswered, how often each offer failed and
// which were given up. Each attempt ends in one SaveEvent, decided once
// (`decide`) from what the dialogs showed and where the offer was.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "core/window_records.h"
#include "engine/chat_save_state.h"
#include "engine/chat_walk.h"
#include "engine/offer_locator.h"
#include "engine/save_attempt.h"

namespace fetchora::engine {

// What the save stage asks of the dialogs, the reply messaging and the
// record store.
class IOfferSaving {
 public:
  virtual ~IOfferSaving() = default;
  virtual void StartReply(const std::vector<core::TSaveFile>& WtFile) = 0;
  // After the offer's action was clicked: what the chat's dialogs showed.
  virtual DialogSeen SaveFilePro(core::TSaveFile& TSv, const ClickFacts& facts) = 0;
  // True when a Save-as or folder dialog of the chat window is open.
  virtual bool dialogOpenFor(platform::Hwnd chat) = 0;
  // Closes the Save-as and folder dialogs of the chat window unfilled.
  virtual void closeDialogsOf(platform::Hwnd chat) = 0;
  // All offers through QQ's all-offers folder dialog. False when it did not
  // come in time.
  virtual bool SaveAllFolder(std::vector<core::TSaveFile>& WtFile) = 0;
  // False when one folder dialog would put two offers, or an offer and a
  // file already there or still being received, on one path.
  virtual bool FitInOneFolder(const std::vector<core::TSaveFile>& WtFile) = 0;
  // An offer past its bound of failed attempts ends failed, for `why`.
  virtual void GiveUpOffer(const core::TSaveFile& offer, const std::string& why, bool unusableTarget) = 0;
  // An offer that a give-up from before the task started again may stand
  // for, past its bound once more: its new row goes, nothing is told.
  virtual void GiveUpAgain(const core::TSaveFile& offer, const std::string& why) = 0;
  // How many offers of the window and name were given up earlier (closed
  // failed rows without a target): they may stand for offers still listed.
  virtual int givenUpEarlier(platform::Hwnd chat, const std::string& name) = 0;
};

class ChatWindowScan {
 public:
  ChatWindowScan(core::Runtime& rt, const core::TGlobalConfig& GCF, ScanState& scan,
                 OfferRegistrar addRevArray, IOfferSaving& saving);

  // Scans the window `doHwd` (its rectangle as captured when the request
  // was taken) and saves its offers.
  void WaitRevFile(const core::TWinInfo& doHwd);

  // True when a click in the chat window is unanswered and the chat's next
  // scan is going to fill the dialog if it comes late.
  bool awaitsLateDialog(platform::Hwnd chat) const;
  // The save-stage state of a chat window (tests look at it).
  const ChatSaveState* stateOf(platform::Hwnd chat) const;

 private:
  // What one attempt of a stage knows besides the dialogs.
  struct Attempt {
    std::size_t index;  // in WtFile
    std::optional<platform::Point> at;
    bool lateDialogFirst;
    std::size_t resumesListed = 0;  // in the list looked at before the click
    int click = 1;
  };

  // False when the walk failed as a whole.
  bool walk(const core::TWinInfo& doHwd);
  void checkNoOffer(const core::TWinInfo& doHwd);
  void saveStage(const core::TWinInfo& doHwd);
  bool saveAllFits(const core::TWinInfo& doHwd, bool lateFirst);
  bool putLateOfferFirst(platform::Hwnd chat);
  void saveOneByOne(const core::TWinInfo& doHwd, bool lateFirst);
  bool saveOne(const core::TWinInfo& doHwd, Attempt a, std::optional<OfferTracker>& tracker);
  void clickResume(const core::TWinInfo& doHwd, const Attempt& a, std::optional<OfferTracker>& tracker);
  // `clickWent`: where the click whose dialog is awaited went.
  ClickFacts factsOf(const core::TWinInfo& doHwd, const Attempt& a,
                     const std::optional<OfferTracker>& tracker, std::optional<platform::Point> clickWent);
  SaveEvent decide(const core::TSaveFile& offer, const DialogSeen& seen, bool moved, bool otherClickInFlight,
                   bool ownClick);
  // Indexes of WtFile in the order their actions are clicked.
  std::vector<std::size_t> clickOrder(platform::Hwnd chat, bool lateFirst);
  void registerOffer(const core::TWinInfo& doHwd, const std::shared_ptr<platform::IAccObject>& ChIAcc,
                     const platform::AccVariant& ChIVar, const std::string& FileName,
                     const std::string& ActName, int isXuchuan);
  // Counts the attempt; one past its bound gives the offer up.
  void judge(const core::TSaveFile& offer, SaveEvent event, const DialogSeen& seen, std::uint32_t clickTick,
             platform::Point clicked = {});
  // True when `at` (relative to the window) lies on QQ's "全部另存为" button.
  bool onSaveAllButton(const core::TWinInfo& doHwd, platform::Point at);
  // False when a dialog of the chat is still open after a while.
  bool dialogsGone(platform::Hwnd chat);
  // Waits (a while at most) until the chat lists fewer resumes than the
  // `resumesBefore` it listed before a resume click: QQ took the click.
  void awaitResumeTaken(const core::TWinInfo& doHwd, std::size_t resumesBefore);
  // Chat windows that are gone leave their state (the completion watcher
  // ends their rows that never got a target).
  void forgetClosedChats();
  std::set<platform::Hwnd> chatsAwaitingDialogs() const;
  std::uint32_t now() const;

  core::Runtime& rt_;
  const core::TGlobalConfig& GCF_;
  ScanState& scan_;
  OfferRegistrar addRevArray_;
  // New offers of each name the walk of this scan met.
  std::map<std::string, int> listed_;
  // Names of the resumed transfers ("继续接收") it met.
  std::set<std::string> resumesListed_;
  ChatWalk walk_;
  IOfferSaving& saving_;
  std::map<platform::Hwnd, ChatSaveState> chats_;
};

OfferId IdOf(const core::TSaveFile& offer);

}  // namespace fetchora::engine
