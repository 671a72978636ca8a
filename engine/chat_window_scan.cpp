#include "engine/chat_window_scan.h"

#include <algorithm>

#include "core/announced_note.h"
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

std::size_t ResumesIn(const std::vector<ListedOffer>& listed) {
  return static_cast<std::size_t>(std::count_if(listed.begin(), listed.end(),
                                                [](const ListedOffer& o) { return o.action == "继续接收"; }));
}

void LogOffer(core::Runtime& rt, const core::TSaveFile& offer, const std::string& what) {
  AddLog(rt, "  SaveFile:" + offer.RevFile + "||" + what, 1);
}

}  // namespace

OfferId IdOf(const core::TSaveFile& offer) {
  return {offer.RevFile, offer.SameNameIndex};
}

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

std::uint32_t ChatWindowScan::now() const {
  return rt_.os.clock().tickCount();
}

bool ChatWindowScan::awaitsLateDialog(Hwnd chat) const {
  const ChatSaveState* s = stateOf(chat);
  return s && (s->inFlight(now()) || s->saveAllAwaited(now()));
}

const ChatSaveState* ChatWindowScan::stateOf(Hwnd chat) const {
  const auto it = chats_.find(chat);
  return it == chats_.end() ? nullptr : &it->second;
}

std::set<Hwnd> ChatWindowScan::chatsAwaitingDialogs() const {
  std::set<Hwnd> awaiting;
  for (const auto& [chat, state] : chats_)
    if (awaitsLateDialog(chat)) awaiting.insert(chat);
  return awaiting;
}

// An offer given up is not registered again while the chat lists it. After
// a restart of the task a closed failed row may stand for a give-up of an
// offer the chat lists at its first scan; but the sender may have called
// that offer back meanwhile and sent the name again, so the offer is tried
// again, unannounced, and a second give-up of it tells nothing new. An
// offer whose row the task start removed after its start message went (a
// copy ended by force, a task stopped) is not announced again either.
void ChatWindowScan::registerOffer(const core::TWinInfo& doHwd, const std::shared_ptr<IAccObject>& ChIAcc,
                                   const AccVariant& ChIVar, const std::string& FileName,
                                   const std::string& ActName, int isXuchuan) {
  ChatSaveState& chat = chats_[doHwd.H];
  if (isXuchuan != 0) {
    resumesListed_.insert(FileName);
    const std::size_t before = scan_.WtFile.size();
    addRevArray_(doHwd, ChIAcc, ChIVar, FileName, ActName, isXuchuan);
    if (scan_.WtFile.size() != before && chat.resumeAnnouncedBefore(FileName)) scan_.WtFile.back().State = 1;
    return;
  }
  const int index = listed_[FileName]++;
  if (!chat.scannedBefore() && index == 0) {
    const int earlier = saving_.givenUpEarlier(doHwd.H, FileName);
    for (int i = 0; i < earlier; ++i) chat.givenUpEarlier({FileName, i});
    // The carried offers had rows without an outcome: they come after the
    // given-up ones, whose rows were closed; so do those of a start message
    // still waiting for the keyboard (a task stopped and started while the
    // desktop was locked).
    const int announced =
        core::TakeCarriedAnnounced(rt_, doHwd.H, FileName) + rt_.waitingReplies.announcing(doHwd.H, FileName);
    for (int i = 0; i < announced; ++i) chat.announced({FileName, earlier + i});
  }
  if (chat.stage({FileName, index}) == OfferStage::GivenUp) {
    scan_.HasFile = true;
    return;
  }
  const std::size_t before = scan_.WtFile.size();
  addRevArray_(doHwd, ChIAcc, ChIVar, FileName, ActName, isXuchuan);
  if (scan_.WtFile.size() == before) return;
  scan_.WtFile.back().SameNameIndex = index;
  if (chat.givenUpBefore({FileName, index}) || chat.announcedBefore({FileName, index}))
    scan_.WtFile.back().State = 1;  // announced before
}

void ChatWindowScan::WaitRevFile(const core::TWinInfo& doHwd) {
  scan_.HasFile = false;
  scan_.iMsgBox = true;
  scan_.Listed = 0;
  AddLog(rt_, "WaitRevFile:Start  " + doHwd.N, 0);
  scan_.WtFile.clear();
  listed_.clear();
  resumesListed_.clear();
  forgetClosedChats();
  if (!walk(doHwd)) return;
  // What QQ no longer lists is forgotten: offered anew, it starts afresh.
  if (scan_.HasFile) chats_[doHwd.H].listed(listed_, resumesListed_);
  if (scan_.HasFile && !chats_[doHwd.H].scannedBefore()) core::ChatScannedAfterStart(rt_, doHwd.H);
  if (scan_.HasFile) chats_[doHwd.H].scanEnded();
  if (!scan_.HasFile) checkNoOffer(doHwd);
  if (!scan_.WtFile.empty()) saveStage(doHwd);
  AddLog(rt_, "WaitRevFile:END", 0);
}

void ChatWindowScan::forgetClosedChats() {
  std::erase_if(chats_, [this](const auto& chat) { return !rt_.os.windows().isWindow(chat.first); });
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
    ChatSaveState& chat = chats_[doHwd.H];
    // Told apart by their place among the offers of their name: a second
    // offer of a name whose row the first one's registration replaced, or a
    // resume not clicked yet, is not announced again at the next scan.
    for (const core::TSaveFile& offer : scan_.WtFile) {
      if (offer.resumed())
        chat.resumeAnnounced(offer.RevFile);
      else
        chat.announced({offer.RevFile, offer.SameNameIndex});
    }
    const bool lateFirst = putLateOfferFirst(doHwd.H);
    // A busy QQ that did not bring the all-offers dialog in time gets its
    // offers one by one for a while: asking again would only open and close
    // that dialog for ever, and one that comes late is closed unfilled (it
    // cannot tell which offers it would save).
    const bool saveAllLate = chat.saveAllAwaited(now());
    if (saveAllLate && scan_.WtFile.size() > kOneByOneLimit)
      AddLog(rt_, "  SaveFile:全部另存为||对话框未及时出现", 1);
    if (!saveAllLate && saveAllFits(doHwd, lateFirst)) {
      const std::uint32_t clickTick = now();
      if (saving_.SaveAllFolder(scan_.WtFile))
        chat.dialogCame();
      else
        chat.saveAllUnanswered(clickTick);
    } else {
      saveOneByOne(doHwd, lateFirst);
    }
    scan_.WtFile.clear();
    AddLog(rt_, "SaveFile END", 1);
  } catch (const std::exception&) {
    AddLog(rt_, "SaveFile Error", 1);
  }
}

// QQ names the files itself in the folder of its folder dialog, and saves
// every offer it lists, whatever the extension filter said: offers whose
// names are not safe as they stand, or would meet an existing file or each
// other, and lists that hold an offer the stage does not (refused by the
// filter, given up, not recorded) are saved one by one, each under a name
// of its own.
bool ChatWindowScan::saveAllFits(const core::TWinInfo& doHwd, bool lateFirst) {
  if (lateFirst || scan_.WtFile.size() <= kOneByOneLimit) return false;
  if (static_cast<std::size_t>(scan_.Listed) != scan_.WtFile.size()) {
    AddLog(rt_, "  SaveFile:全部另存为||列表中有不接收的文件", 1);
    return false;
  }
  return OffersNamedForOneFolder(rt_.os.clock(), scan_.WtFile) && saving_.FitInOneFolder(scan_.WtFile);
}

// A dialog that came too late for its offer stays open, and the chat takes
// no click while it is open: the next stage of that chat starts with that
// offer, whose dialog is then waiting.
// A dialog open at the start whose offer is not known (its click was made
// before the task restarted, or its offer is gone or given up) would hold
// the chat for ever: it is closed unfilled, and its offer is clicked again.
bool ChatWindowScan::putLateOfferFirst(Hwnd chat) {
  if (!saving_.dialogOpenFor(chat)) return false;
  const std::optional<OfferId> late = chats_[chat].inFlight(now());
  std::vector<core::TSaveFile>& offers = scan_.WtFile;
  const auto offer = !late ? offers.end() : std::find_if(offers.begin(), offers.end(), [&](const auto& o) {
    return IdOf(o) == *late && !o.resumed();
  });
  if (offer == offers.end()) {
    saving_.closeDialogsOf(chat);
    chats_[chat].dialogCame();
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
  const ChatSaveState& state = chats_[chat];
  std::vector<std::size_t> order(offers.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto rest = order.begin();
  if (lateFirst && !order.empty()) {
    ++rest;
  } else if (const std::optional<OfferId> awaited = state.awaited(now())) {
    const auto it = std::find_if(order.begin(), order.end(), [&](std::size_t i) {
      return IdOf(offers[i]) == *awaited && !offers[i].resumed();
    });
    if (it != order.end()) {
      std::rotate(order.begin(), it, it + 1);
      ++rest;
    }
  }
  std::stable_sort(rest, order.end(), [&](std::size_t a, std::size_t b) {
    return state.rank(IdOf(offers[a])) < state.rank(IdOf(offers[b]));
  });
  return order;
}

// A dialog closed unfilled goes in QQ's own time; the chat takes no click
// while it is open.
bool ChatWindowScan::dialogsGone(Hwnd chat) {
  const std::uint32_t start = now();
  while (saving_.dialogOpenFor(chat)) {
    if (now() - start > kDialogGoneLimit) return false;
    core::Delay(rt_, kDialogGoneLook);
  }
  return true;
}

void ChatWindowScan::awaitResumeTaken(const core::TWinInfo& doHwd, std::size_t resumesBefore) {
  const std::uint32_t start = now();
  while (ResumesIn(ListOffers(rt_, GCF_, doHwd)) >= resumesBefore) {
    if (now() - start >= kResumeTakenLimit) {
      AddLog(rt_, "  SaveFile:继续接收||点击未见生效", 1);
      return;
    }
    core::Delay(rt_, kDialogGoneLook);
  }
}

bool ChatWindowScan::onSaveAllButton(const core::TWinInfo& doHwd, Point at) {
  const std::optional<Rect> button = SaveAllButton(rt_, GCF_, doHwd);
  return button && button->contains(at);
}

void ChatWindowScan::judge(const core::TSaveFile& offer, SaveEvent event, const DialogSeen& seen,
                           std::uint32_t clickTick, Point clicked) {
  ChatSaveState& chat = chats_[offer.txHwd];
  const OfferStage was = chat.stage(IdOf(offer));
  const OfferStage after = chat.record(IdOf(offer), event, clickTick, now(), clicked);
  if (after != OfferStage::GivenUp || was == OfferStage::GivenUp) return;
  if (chat.givenUpBefore(IdOf(offer)))
    saving_.GiveUpAgain(offer, seen.why);
  else
    saving_.GiveUpOffer(offer, seen.why, event == SaveEvent::UnusableTarget);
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
    if (dialogsStopped && !offer.resumed()) continue;
    std::optional<Point> at;
    if (tracker) {
      if (n > 0) listed = ListOffers(rt_, GCF_, doHwd);
      const ListedOffer* now = tracker->findListed(listed, i);
      if (!now) continue;  // gone: a later scan
      // Below the visible part of the list a click reaches nothing: the
      // offer waits, without an attempt, until the list moves up.
      if (!now->inView) {
        LogOffer(rt_, offer, "不在列表可见区域");
        judge(offer, SaveEvent::OutOfView, {}, this->now());
        continue;
      }
      // A click there now might cancel a transfer: a later scan.
      if (ClickMayCancelATransfer(listed, now->at)) {
        LogOffer(rt_, offer, "点击可能取消传输");
        continue;
      }
      at = now->at;
    }
    if (!saveOne(doHwd, {i, at, lateFirst && n == 0, ResumesIn(listed)}, tracker)) dialogsStopped = true;
  }
}

void ChatWindowScan::clickResume(const core::TWinInfo& doHwd, const Attempt& a,
                                 std::optional<OfferTracker>& tracker) {
  core::TSaveFile& offer = scan_.WtFile[a.index];
  const Point clicked = offer.ActPoint;
  PostClickAt(rt_, offer.txHwd, clicked.X, clicked.Y);
  // QQ takes a posted click in its own time (a busy one seconds later),
  // where its list then stands: an ended transfer above may have moved
  // another resume under it. Until a resume of the chat started, the click
  // may still be on its way, and a second click where a resume now lies
  // (the next look, or the next scan) would hit the "取消" of the transfer
  // the first one starts. Where the resume itself moved tells nothing.
  core::Delay(rt_, kAfterResumeClick);
  if (tracker) {
    awaitResumeTaken(doHwd, a.resumesListed);
    tracker->handled(a.index);
  }
}

// The check a dialog that came for this click has to pass before it is filled.
ClickFacts ChatWindowScan::factsOf(const core::TWinInfo& doHwd, const Attempt& a,
                                   const std::optional<OfferTracker>& tracker,
                                   std::optional<Point> clickWent) {
  const Point clicked = scan_.WtFile[a.index].ActPoint;
  const bool again = a.click > 1;
  const bool saveAllMayCome = chats_[doHwd.H].saveAllAwaited(now());
  ClickFacts facts;
  facts.awaitingChats = chatsAwaitingDialogs();
  facts.meant = [this, &doHwd, &tracker, a, clicked, clickWent, again, saveAllMayCome](bool folderDialog) {
    if (!folderDialog) return true;  // it shows the offer's name, which is compared instead
    // QQ's all-offers folder dialog, asked for and not come in time, may
    // come now: filled, it would save every offer QQ lists into one folder.
    if (saveAllMayCome) {
      LogOffer(rt_, scan_.WtFile[a.index], "全部另存为的对话框可能仍在路上");
      return false;
    }
    // After a click that missed, QQ may still open the dialog of what that
    // click hit; a folder dialog shows no name to tell whose it is.
    if (again) return false;
    // The click landed on QQ's "全部另存为" (the list moved, or the offer sits
    // under the button): that folder dialog would save every waiting offer.
    if (onSaveAllButton(doHwd, clicked)) return false;
    // The offer still lies where the click went.
    return !tracker || tracker->find(ListOffers(rt_, GCF_, doHwd), a.index) == clickWent;
  };
  return facts;
}

// How the attempt ended, decided once.
SaveEvent ChatWindowScan::decide(const core::TSaveFile& offer, const DialogSeen& seen, bool moved,
                                 bool otherClickInFlight, bool ownClick) {
  using W = DialogSeen::What;
  switch (seen.what) {
    case W::Taken:
      return SaveEvent::Saved;
    case W::UnusableTarget:
      return SaveEvent::UnusableTarget;
    case W::NotTaken:
    case W::Failed:
      return SaveEvent::NotTaken;
    case W::Refused:
      return SaveEvent::NotOurs;
    case W::ForeignName:
      // The dialog answered this very click (no other click of the chat is
      // unanswered, none was open before it): QQ proposes another name for
      // this offer, which counts against it like any dialog that cannot be
      // filled. Otherwise it is an earlier click's late dialog.
      if (ownClick && !otherClickInFlight) {
        LogOffer(rt_, offer, "对话框属于此文件但名称不同");
        return SaveEvent::ForeignName;
      }
      return SaveEvent::NotOurs;
    case W::OtherOwner:
      // QQ answered a click of the chat under another of its windows: no
      // click of the chat is unanswered. The dialog may have been an
      // earlier click's; otherwise it counts against this offer.
      if (moved) return SaveEvent::Missed;
      return otherClickInFlight ? SaveEvent::NotOurs : SaveEvent::NotTaken;
    case W::NoDialog:
      if (moved) return SaveEvent::Missed;
      if (otherClickInFlight) {
        LogOffer(rt_, offer, "另一文件的对话框可能仍在路上");
        return SaveEvent::ChatBusy;
      }
      return SaveEvent::NoDialog;
  }
  return SaveEvent::NoDialog;
}

// Clicks the action of offer `a.index` (at `a.at` when the list could be
// read) and fills its dialog. A click that QQ's moving list made miss (it
// reached an empty place or a neighbour) was no try of this offer's: the
// offer is clicked again at its new place, a few times at most. False when
// no dialog came for it.
bool ChatWindowScan::saveOne(const core::TWinInfo& doHwd, Attempt a, std::optional<OfferTracker>& tracker) {
  core::TSaveFile& offer = scan_.WtFile[a.index];
  ChatSaveState& chat = chats_[doHwd.H];
  for (;; ++a.click) {
    if (a.at) offer.ActPoint = *a.at;
    // An offer below the visible part of the list may lie under QQ's
    // "全部另存为" button: a click there would have QQ save every waiting
    // offer. It waits until the list moves up.
    if (onSaveAllButton(doHwd, offer.ActPoint)) {
      LogOffer(rt_, offer, "在全部另存为按钮下");
      judge(offer, SaveEvent::OutOfView, {}, now());
      return true;
    }
    if (offer.resumed()) {
      clickResume(doHwd, a, tracker);
      return true;
    }
    // The late offer put first has its dialog open already, and the offer
    // whose click is unanswered is waited for while its hold runs: neither
    // is clicked. A click now would do nothing while the dialog stands or
    // comes, but a busy QQ takes it late, once the dialog is filled and the
    // list has moved, on whatever then lies there.
    const bool awaitedOnly = a.click == 1 && !a.lateDialogFirst && chat.awaited(now()) == IdOf(offer);
    const bool unclicked = awaitedOnly || (a.lateDialogFirst && a.click == 1);
    // QQ takes no click while a dialog of the chat stands (an earlier
    // click's, come late, or one a pop-up opened and intake fills), and a
    // click of the chat without a dialog may still be on its way: a click
    // now would do nothing, or, taken late by a busy QQ once the list moved,
    // land on whatever then lies there. The chat's offers wait for a later
    // scan.
    if (!unclicked && (chat.clicksPaused(now()) || saving_.dialogOpenFor(doHwd.H))) {
      LogOffer(rt_, offer, chat.clicksPaused(now()) ? "聊天窗口有未应答的点击" : "聊天窗口有对话框");
      if (tracker) tracker->handled(a.index);
      return false;
    }
    const std::optional<OfferId> inFlight = chat.inFlight(now());
    const bool otherClickInFlight =
        inFlight && *inFlight != IdOf(offer) && chat.excusable(IdOf(offer), now());
    const Point clicked = offer.ActPoint;
    const std::optional<Point> clickWent = unclicked ? chat.unansweredAt() : a.at;
    const ClickFacts facts = factsOf(doHwd, a, tracker, clickWent);
    const std::uint32_t clickTick = now();
    if (awaitedOnly) LogOffer(rt_, offer, "等待未到的对话框");
    if (!unclicked) PostClickAt(rt_, offer.txHwd, clicked.X, clicked.Y);
    const DialogSeen seen = saving_.SaveFilePro(offer, facts);
    if (awaitedOnly && seen.found == 0) {
      if (tracker) tracker->handled(a.index);
      judge(offer, SaveEvent::StillAwaited, seen, clickTick);
      return false;
    }
    // Not saved, and the offer is no longer where it was clicked: an offer
    // above it left the list between the look and the click, so the click
    // reached another place. That is no fault of this offer's.
    std::optional<Point> nowAt;
    bool cancelRisk = false;
    if (seen.what != DialogSeen::What::Taken && a.at) {
      const std::vector<ListedOffer> listed = ListOffers(rt_, GCF_, doHwd);
      nowAt = tracker->find(listed, a.index);
      cancelRisk = nowAt && ClickMayCancelATransfer(listed, *nowAt);
    }
    const bool missed = seen.found == 0 && a.at && nowAt != a.at;
    const bool ownClick = a.click == 1;
    const SaveEvent event = decide(offer, seen, missed, otherClickInFlight, ownClick);
    const bool moved = nowAt && *nowAt != clicked;
    if (moved && !cancelRisk && !CountsAgainst(event) && event != SaveEvent::Saved &&
        a.click < kClicksOnMovingList && dialogsGone(doHwd.H)) {
      LogOffer(rt_, offer, "列表已移动");
      a.at = nowAt;
      continue;
    }
    if (tracker) tracker->handled(a.index);
    if (seen.found != 0) chat.dialogCame();
    judge(offer, event, seen, clickTick, clicked);
    return seen.found != 0;
  }
}

}  // namespace fetchora::engine
