// One scan of a chat window: the walk over its accessibility tree, the
// no-offer check that lets intake skip windows without a file panel, and
// the save stage that has QQ save the offers found.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "core/window_records.h"
#include "engine/chat_walk.h"
#include "engine/offer_locator.h"
#include "engine/offer_retries.h"
#include "engine/save_attempt.h"

namespace fetchora::engine {

// Asked once a dialog came, with whether it is a folder dialog: false when
// it is not the clicked offer's.
using DialogCheck = std::function<bool(bool folderDialog)>;

// What the save stage asks of the dialogs and of the reply messaging.
class IOfferSaving {
 public:
  virtual ~IOfferSaving() = default;
  virtual void StartReply(const std::vector<core::TSaveFile>& WtFile) = 0;
  // Non-zero when a save dialog of the offer's chat window opened in time.
  virtual std::uint64_t SaveFilePro(core::TSaveFile& TSv) = 0;
  // Asked once a dialog came: false when it is not the clicked offer's
  // (it was open before the click, or, for a folder dialog, the click hit
  // a neighbour); it is then closed unfilled and counts as no dialog.
  // Empty: every dialog is taken.
  virtual void checkDialogsWith(DialogCheck meant) {}
  // True when a Save-as or folder dialog of the chat window is open.
  virtual bool dialogOpenFor(platform::Hwnd chat) { return false; }
  // Closes the Save-as and folder dialogs of the chat window unfilled.
  virtual void closeDialogsOf(platform::Hwnd chat) {}
  virtual void SaveAllFolder(std::vector<core::TSaveFile>& WtFile) = 0;
  // False when one folder dialog would put two offers, or an offer and a
  // file already there or still being received, on one path.
  virtual bool FitInOneFolder(const std::vector<core::TSaveFile>& WtFile) { return true; }
  // How the last SaveFilePro went; `found` is what it returned.
  virtual SaveAttempt lastAttempt(std::uint64_t found) {
    return found != 0 ? SaveAttempt{} : SaveAttempt{SaveAttempt::Outcome::NoDialog, "未出现保存对话框"};
  }
  // An offer past its bound of failed attempts ends failed.
  virtual void GiveUpOffer(const core::TSaveFile& offer, const SaveAttempt& attempt) {}
};

class ChatWindowScan {
 public:
  ChatWindowScan(core::Runtime& rt, const core::TGlobalConfig& GCF, ScanState& scan,
                 OfferRegistrar addRevArray, IOfferSaving& saving);

  // Scans the window `doHwd` (its rectangle as captured when the request
  // was taken) and saves its offers.
  void WaitRevFile(const core::TWinInfo& doHwd);

  // True when a click in the chat window got no dialog in time and the
  // chat's next scan is going to fill the dialog if it comes late.
  bool awaitsLateDialog(platform::Hwnd chat) const { return lateDialog_.count(chat) != 0; }

 private:
  // False when the walk failed as a whole.
  bool walk(const core::TWinInfo& doHwd);
  void checkNoOffer(const core::TWinInfo& doHwd);
  void saveStage(const core::TWinInfo& doHwd);
  bool putLateOfferFirst(platform::Hwnd chat);
  void saveOneByOne(const core::TWinInfo& doHwd, bool lateFirst);
  bool saveOne(const core::TWinInfo& doHwd, std::size_t i, std::optional<platform::Point> at,
               std::optional<OfferTracker>& tracker, bool lateDialogFirst);
  // Indexes of WtFile in the order their actions are clicked.
  std::vector<std::size_t> clickOrder(platform::Hwnd chat, bool lateFirst);
  void registerOffer(const core::TWinInfo& doHwd, const std::shared_ptr<platform::IAccObject>& ChIAcc,
                     const platform::AccVariant& ChIVar, const std::string& FileName,
                     const std::string& ActName, int isXuchuan);
  // Counts the attempt for or against the offer; one past its bound is given up.
  void judge(const core::TSaveFile& offer, const SaveAttempt& attempt, std::uint32_t clickTick);
  // True when `at` (relative to the window) lies on QQ's "全部另存为" button.
  bool onSaveAllButton(const core::TWinInfo& doHwd, platform::Point at);
  // False when a dialog of the chat is still open after a while.
  bool dialogsGone(platform::Hwnd chat);
  // Waits (a while at most) until the chat no longer lists offer `i`'s
  // resume where it was clicked: QQ took the click.
  void awaitResumeTaken(const core::TWinInfo& doHwd, const OfferTracker& tracker, std::size_t i,
                        platform::Point clicked);

  core::Runtime& rt_;
  const core::TGlobalConfig& GCF_;
  ScanState& scan_;
  OfferRegistrar addRevArray_;
  // New offers of each name the walk of this scan met.
  std::map<std::string, int> listed_;
  // Offers given up that the walk of this scan met.
  int givenUpListed_ = 0;
  OfferRetries retries_;
  ChatWalk walk_;
  IOfferSaving& saving_;
  // Per chat window, the offer whose dialog did not come in time.
  std::map<platform::Hwnd, std::string> lateDialog_;
};

}  // namespace fetchora::engine
