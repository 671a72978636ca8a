#include "engine/chat_window_scan.h"

#include <algorithm>

#include "core/ignore_list.h"
#include "core/text.h"
#include "engine/batch_folder_choice.h"
#include "engine/dialog_input.h"
#include "engine/offer_locator.h"
#include "platform/codes.h"

namespace fetchora::engine {

using namespace platform;
using core::AddLog;

namespace {

// Narrower chat windows are not trusted to show their file panel.
constexpr std::int32_t kMinPanelWidth = 400;
// More offers than this go through one folder dialog.
constexpr std::size_t kOneByOneLimit = 4;
// Milliseconds QQ is given to take the click on a resume, and how long a
// busy QQ is waited for beyond that, looking every kDialogGoneLook ms.
constexpr std::int32_t kAfterResumeClick = 300;
constexpr std::uint32_t kResumeTakenLimit = 3000;
// Clicks of one offer in one stage while QQ's list moves under them.
constexpr int kClicksOnMovingList = 3;
// How long a dialog closed unfilled is given to go, and how often it is looked for.
constexpr std::uint32_t kDialogGoneLimit = 2000;
constexpr std::int32_t kDialogGoneLook = 50;

// The dialog check of one offer ends with its click.
struct DialogCheckReset {
  IOfferSaving& saving;
  ~DialogCheckReset() { saving.checkDialogsWith({}); }
};

OfferKey KeyOf(const core::TSaveFile& offer) {
  return {offer.txHwd, offer.RevFile, offer.SameNameIndex};
}

}  // namespace

ChatWindowScan::ChatWindowScan(core::Runtime& rt, const core::TGlobalConfig& GCF, ScanState& scan,
                               OfferRegistrar addRevArray, IOfferSaving& saving)
    : rt_(rt),
      GCF_(GCF),
      scan_(scan),
      addRevArray_(std::move(addRevArray)),
      walk_(rt, GCF, scan,
            [this](const core::TWinInfo& doHwd, const std::shared_ptr<IAccObject>& ChIAcc,
                   const AccVariant& ChIVar, const std::string& FileName, const std::string& ActName,
                   int isXuchuan) { registerOffer(doHwd, ChIAcc, ChIVar, FileName, ActName, isXuchuan); }),
      saving_(saving) {}

// An offer given up is not registered again while the chat lists it.
void ChatWindowScan::registerOffer(const core::TWinInfo& doHwd, const std::shared_ptr<IAccObject>& ChIAcc,
                                   const AccVariant& ChIVar, const std::string& FileName,
                                   const std::string& ActName, int isXuchuan) {
  if (isXuchuan != 0) {
    addRevArray_(doHwd, ChIAcc, ChIVar, FileName, ActName, isXuchuan);
    return;
  }
  const int index = listed_[FileName]++;
  if (retries_.givenUp({doHwd.H, FileName, index})) {
    scan_.HasFile = true;
    ++givenUpListed_;
    return;
  }
  const std::size_t before = scan_.WtFile.size();
  addRevArray_(doHwd, ChIAcc, ChIVar, FileName, ActName, isXuchuan);
  if (scan_.WtFile.size() > before) scan_.WtFile.back().SameNameIndex = index;
}

void ChatWindowScan::WaitRevFile(const core::TWinInfo& doHwd) {
  scan_.HasFile = false;
  scan_.iMsgBox = true;
  AddLog(rt_, "WaitRevFile:Start  " + doHwd.N, 0);
  scan_.WtFile.clear();
  listed_.clear();
  givenUpListed_ = 0;
  if (!walk(doHwd)) return;
  // What QQ no longer lists is forgotten: offered anew, it starts afresh.
  if (scan_.HasFile) retries_.listed(doHwd.H, listed_);
  if (!scan_.HasFile) checkNoOffer(doHwd);
  if (!scan_.WtFile.empty()) saveStage(doHwd);
  AddLog(rt_, "WaitRevFile:END", 0);
}

bool ChatWindowScan::walk(const core::TWinInfo& doHwd) {
  std::shared_ptr<IAccObject> root;
  const HResult h = rt_.os.accessibility().objectFromWindow(doHwd.H, acc::kObjIdClient, root);
  if (!hr::succeeded(h) || !root) {
    AddLog(rt_, "  SniffFile:lRet Error :" + std::to_string(h) + " - " + std::to_string(scan_.WtFile.size()),
           0);
    return true;
  }
  const AccVariant self = AccVariant::integer(acc::kChildIdSelf);
  AccVariant role;
  if (root->role(self, role) != hr::kOk || role.type == AccVariant::Type::Empty) {
    AddLog(rt_, "  RevFile:IAParent or IARole:NULL", 0);
  }
  try {
    walk_.GetChildTree(doHwd, root, self, 1, 0, "");
  } catch (const std::exception& e) {
    AddLog(rt_,
           std::string("  SniffFile:GetChildTree Error:") + e.what() + " - " +
               std::to_string(scan_.WtFile.size()),
           0);
    return false;
  }
  return true;
}

// A window that showed no file panel goes on the no-offer list, keyed with
// its width, unless it was resized meanwhile, fills the screen's width or is
// too narrow to show the panel.
void ChatWindowScan::checkNoOffer(const core::TWinInfo& doHwd) {
  IWindows& w = rt_.os.windows();
  const std::int32_t width = doHwd.R.width();
  const std::int32_t now = w.windowRect(doHwd.H).width();
  if (now != width || width == w.screenWidth() || now <= kMinPanelWidth) return;
  AddLog(rt_, "  SniffFile:NOT HasFile:hwd" + std::to_string(doHwd.H) + " Width:" + std::to_string(width), 0);
  rt_.NotHasFileList.addUnique(core::IgnoreKey(doHwd.H, width));
}

void ChatWindowScan::saveStage(const core::TWinInfo& doHwd) {
  try {
    AddLog(rt_, "SaveFile Start", 1);
    if (GCF_.Reply.iStart) saving_.StartReply(scan_.WtFile);
    const bool lateFirst = putLateOfferFirst(doHwd.H);
    // QQ names the files itself in the folder of its folder dialog; offers
    // whose names are not safe as they stand, or would meet an existing file
    // or each other, are saved one by one, each under a name of its own.
    // QQ's "save all" would also save an offer given up, which has no row.
    if (!lateFirst && givenUpListed_ == 0 && scan_.WtFile.size() > kOneByOneLimit &&
        OffersNamedForOneFolder(rt_.os.clock(), scan_.WtFile) && saving_.FitInOneFolder(scan_.WtFile)) {
      saving_.SaveAllFolder(scan_.WtFile);
    } else {
      saveOneByOne(doHwd, lateFirst);
    }
    scan_.WtFile.clear();
    AddLog(rt_, "SaveFile END", 1);
  } catch (const std::exception&) {
    AddLog(rt_, "SaveFile Error", 1);
  }
}

// A dialog that came too late for its offer stays open, and the chat takes
// no click while it is open: the next stage of that chat starts with that
// offer, whose dialog is then waiting.
// A dialog open at the start whose offer is not known (its click was made
// before the task restarted, or its offer is gone) would hold the chat for
// ever: it is closed unfilled, and its offer is clicked again.
bool ChatWindowScan::putLateOfferFirst(platform::Hwnd chat) {
  if (!saving_.dialogOpenFor(chat)) return false;
  const auto late = lateDialog_.find(chat);
  std::vector<core::TSaveFile>& offers = scan_.WtFile;
  const auto offer = late == lateDialog_.end()
                         ? offers.end()
                         : std::find_if(offers.begin(), offers.end(), [&](const core::TSaveFile& o) {
                             return o.RevFile == late->second && !core::Contains(o.Action, "继续");
                           });
  if (offer == offers.end()) {
    if (late != lateDialog_.end()) lateDialog_.erase(late);
    saving_.closeDialogsOf(chat);
    return false;
  }
  std::rotate(offers.begin(), offer, offer + 1);
  return true;
}

// The order of the clicks: an offer whose dialog came late goes first, and
// so does one whose dialog may still be on its way (QQ takes no other click
// of the chat meanwhile); then the offers that never failed, then those that
// failed, the longest ago first. One broken offer so never holds back the
// others of its chat.
std::vector<std::size_t> ChatWindowScan::clickOrder(Hwnd chat, bool lateFirst) {
  const std::vector<core::TSaveFile>& offers = scan_.WtFile;
  std::vector<std::size_t> order(offers.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto rest = order.begin();
  if (lateFirst && !order.empty()) {
    ++rest;
  } else if (const OfferKey* awaited = retries_.awaitedDialog(chat, rt_.os.clock().tickCount())) {
    const auto it = std::find_if(order.begin(), order.end(), [&](std::size_t i) {
      return KeyOf(offers[i]) == *awaited && !core::Contains(offers[i].Action, "继续");
    });
    if (it != order.end()) {
      std::rotate(order.begin(), it, it + 1);
      ++rest;
    }
  }
  std::stable_sort(rest, order.end(), [&](std::size_t a, std::size_t b) {
    return retries_.rank(KeyOf(offers[a])) < retries_.rank(KeyOf(offers[b]));
  });
  return order;
}

// A dialog closed unfilled goes in QQ's own time; the chat takes no click
// while it is open.
bool ChatWindowScan::dialogsGone(platform::Hwnd chat) {
  const std::uint32_t start = rt_.os.clock().tickCount();
  while (saving_.dialogOpenFor(chat)) {
    if (rt_.os.clock().tickCount() - start > kDialogGoneLimit) return false;
    core::Delay(rt_, kDialogGoneLook);
  }
  return true;
}

void ChatWindowScan::awaitResumeTaken(const core::TWinInfo& doHwd, const OfferTracker& tracker, std::size_t i,
                                      platform::Point clicked) {
  const std::uint32_t start = rt_.os.clock().tickCount();
  while (tracker.find(ListOffers(rt_, GCF_, doHwd), i) == clicked) {
    if (rt_.os.clock().tickCount() - start >= kResumeTakenLimit) return;
    core::Delay(rt_, kDialogGoneLook);
  }
}

bool ChatWindowScan::onSaveAllButton(const core::TWinInfo& doHwd, platform::Point at) {
  const std::optional<platform::Rect> button = SaveAllButton(rt_, GCF_, doHwd);
  return button && button->contains(at);
}

void ChatWindowScan::judge(const core::TSaveFile& offer, const SaveAttempt& attempt,
                           std::uint32_t clickTick) {
  const OfferKey key = KeyOf(offer);
  if (attempt.outcome == SaveAttempt::Outcome::Saved) {
    retries_.saved(key);
    return;
  }
  if (!attempt.countsAgainst()) return;
  const std::uint32_t now = rt_.os.clock().tickCount();
  if (!retries_.failed(key, clickTick, now, attempt.outcome == SaveAttempt::Outcome::NoDialog)) return;
  saving_.GiveUpOffer(offer, attempt);
  retries_.giveUp(key);
  const auto late = lateDialog_.find(offer.txHwd);
  if (late != lateDialog_.end() && late->second == offer.RevFile) lateDialog_.erase(late);
}

// A resumed transfer only needs its "继续接收" clicked; any other offer gets
// its "另存为" clicked and its dialog filled. An offer whose dialog never
// came leaves the other new offers for a later scan, which tries them
// first; resumes need no dialog and are still clicked. Time passes between
// the clicks: with several offers each one is looked up again before its
// click, and one that QQ no longer lists is left alone.
void ChatWindowScan::saveOneByOne(const core::TWinInfo& doHwd, bool lateFirst) {
  std::vector<core::TSaveFile>& offers = scan_.WtFile;
  std::vector<ListedOffer> listed = ListOffers(rt_, GCF_, doHwd);
  std::optional<OfferTracker> tracker;
  if (!listed.empty()) tracker.emplace(listed, offers);
  bool dialogsStopped = false;
  const std::vector<std::size_t> order = clickOrder(doHwd.H, lateFirst);
  for (std::size_t n = 0; n < order.size(); ++n) {
    const std::size_t i = order[n];
    core::TSaveFile& offer = offers[i];
    const bool resume = core::Contains(offer.Action, "继续");
    if (dialogsStopped && !resume) continue;
    std::optional<platform::Point> at;
    if (tracker) {
      if (n > 0) listed = ListOffers(rt_, GCF_, doHwd);
      at = tracker->find(listed, i);
      // Gone, or a click there now might cancel a transfer: a later scan.
      if (!at || ClickMayCancelATransfer(listed, *at)) continue;
    }
    if (!saveOne(doHwd, i, at, tracker, lateFirst && n == 0)) dialogsStopped = true;
  }
}

// Clicks the action of `offers[i]` (at `at` when the list could be read)
// and fills its dialog. A click that QQ's moving list made miss (it reached
// an empty place or a neighbour) was no try of this offer's: the offer is
// clicked again at its new place, a few times at most. False when no
// dialog came for it.
bool ChatWindowScan::saveOne(const core::TWinInfo& doHwd, std::size_t i, std::optional<platform::Point> at,
                             std::optional<OfferTracker>& tracker, bool lateDialogFirst) {
  core::TSaveFile& offer = scan_.WtFile[i];
  const bool resume = core::Contains(offer.Action, "继续");
  for (int click = 1;; ++click) {
    if (at) offer.ActPoint = *at;
    // An offer below the visible part of the list may lie under QQ's
    // "全部另存为" button: a click there would have QQ save every waiting
    // offer. It waits until the list moves up.
    if (onSaveAllButton(doHwd, offer.ActPoint)) return true;
    // A dialog open before the click came for an earlier click (but for the
    // late offer put first); an offer above that leaves the list between the
    // walk and the click puts the next one under the click.
    const bool openBefore = !(lateDialogFirst && click == 1) && saving_.dialogOpenFor(doHwd.H);
    const platform::Point clicked = offer.ActPoint;
    const bool again = click > 1;
    saving_.checkDialogsWith([this, &doHwd, &tracker, i, at, clicked, openBefore, again](bool folderDialog) {
      if (openBefore) return false;
      if (!folderDialog) return true;  // it shows the offer's name, which is compared instead
      // After a click that missed, QQ may still open the dialog of what that
      // click hit; a folder dialog shows no name to tell whose it is.
      if (again) return false;
      // The click landed on QQ's "全部另存为" (the list moved, or the offer sits
      // under the button): that folder dialog would save every waiting offer.
      if (onSaveAllButton(doHwd, clicked)) return false;
      return !tracker || tracker->find(ListOffers(rt_, GCF_, doHwd), i) == at;
    });
    const DialogCheckReset reset{saving_};
    const std::uint32_t clickTick = rt_.os.clock().tickCount();
    PostClickAt(rt_, offer.txHwd, offer.ActPoint.X, offer.ActPoint.Y);
    if (resume) {
      // QQ takes a posted click in its own time (a busy one seconds later).
      // Until it has, the chat still lists the resume, and a second click
      // there (the next look, or the next scan) would hit the "取消" of the
      // transfer it started.
      core::Delay(rt_, kAfterResumeClick);
      if (tracker) {
        awaitResumeTaken(doHwd, *tracker, i, clicked);
        tracker->handled(i);
      }
      return true;
    }
    const std::uint64_t found = saving_.SaveFilePro(offer);
    SaveAttempt attempt = saving_.lastAttempt(found);
    // Not saved, and the offer is no longer where it was clicked: an offer
    // above it left the list between the look and the click, so the click
    // reached another place. That is no fault of this offer's.
    std::optional<platform::Point> now;
    bool cancelRisk = false;
    if (attempt.outcome != SaveAttempt::Outcome::Saved && at) {
      const std::vector<ListedOffer> listed = ListOffers(rt_, GCF_, doHwd);
      now = tracker->find(listed, i);
      cancelRisk = now && ClickMayCancelATransfer(listed, *now);
    }
    const bool moved = now && *now != clicked;
    if (found == 0 && at && now != at) attempt.outcome = SaveAttempt::Outcome::Missed;
    if (moved && !cancelRisk && !attempt.countsAgainst() && click < kClicksOnMovingList &&
        dialogsGone(doHwd.H)) {
      AddLog(rt_, "  SaveFile:" + offer.RevFile + "||列表已移动", 1);
      at = now;
      continue;
    }
    if (found == 0) {
      lateDialog_[doHwd.H] = offer.RevFile;
    } else {
      lateDialog_.erase(doHwd.H);
    }
    if (tracker) tracker->handled(i);
    judge(offer, attempt, clickTick);
    return found != 0;
  }
}

}  // namespace fetchora::engine
