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

// The dialog check of one offer ends with its click.
struct DialogCheckReset {
  IOfferSaving& saving;
  ~DialogCheckReset() { saving.checkDialogsWith({}); }
};

}  // namespace

ChatWindowScan::ChatWindowScan(core::Runtime& rt, const core::TGlobalConfig& GCF, ScanState& scan,
                               OfferRegistrar addRevArray, IOfferSaving& saving)
    : rt_(rt), GCF_(GCF), scan_(scan), walk_(rt, GCF, scan, std::move(addRevArray)), saving_(saving) {}

void ChatWindowScan::WaitRevFile(const core::TWinInfo& doHwd) {
  scan_.HasFile = false;
  scan_.iMsgBox = true;
  AddLog(rt_, "WaitRevFile:Start  " + doHwd.N, 0);
  scan_.WtFile.clear();
  if (!walk(doHwd)) return;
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
    if (!lateFirst && scan_.WtFile.size() > kOneByOneLimit &&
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
bool ChatWindowScan::putLateOfferFirst(platform::Hwnd chat) {
  const auto late = lateDialog_.find(chat);
  if (late == lateDialog_.end() || !saving_.dialogOpenFor(chat)) return false;
  std::vector<core::TSaveFile>& offers = scan_.WtFile;
  const auto offer = std::find_if(offers.begin(), offers.end(), [&](const core::TSaveFile& o) {
    return o.RevFile == late->second && !core::Contains(o.Action, "继续");
  });
  if (offer == offers.end()) {
    lateDialog_.erase(late);
    return false;
  }
  std::rotate(offers.begin(), offer, offer + 1);
  return true;
}

// A resumed transfer only needs its "继续接收" clicked; any other offer gets
// its "另存为" clicked and its dialog filled. An offer whose dialog never
// came leaves the other new offers for a later scan; resumes need no
// dialog and are still clicked. Time passes between the clicks:
// with several offers each one is looked up again before its click, and
// one that QQ no longer lists is left alone.
void ChatWindowScan::saveOneByOne(const core::TWinInfo& doHwd, bool lateFirst) {
  std::vector<core::TSaveFile>& offers = scan_.WtFile;
  std::vector<ListedOffer> listed = ListOffers(rt_, GCF_, doHwd);
  std::optional<OfferTracker> tracker;
  if (!listed.empty()) tracker.emplace(listed, offers);
  bool dialogsStopped = false;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    core::TSaveFile& offer = offers[i];
    const bool resume = core::Contains(offer.Action, "继续");
    if (dialogsStopped && !resume) continue;
    std::optional<platform::Point> at;
    if (tracker) {
      if (i > 0) listed = ListOffers(rt_, GCF_, doHwd);
      at = tracker->find(listed, i);
      if (!at) continue;
      offer.ActPoint = *at;
    }
    // A dialog open before the click came for an earlier click (but for the
    // late offer put first); an offer above that leaves the list between the
    // walk and the click puts the next one under the click.
    const bool openBefore = !(lateFirst && i == 0) && saving_.dialogOpenFor(doHwd.H);
    saving_.checkDialogsWith([this, &doHwd, &tracker, i, at, openBefore](bool folderDialog) {
      if (openBefore) return false;
      // A Save-as dialog shows the offer's name, which is compared instead.
      return !folderDialog || !tracker || tracker->find(ListOffers(rt_, GCF_, doHwd), i) == at;
    });
    const DialogCheckReset reset{saving_};
    PostClickAt(rt_, offer.txHwd, offer.ActPoint.X, offer.ActPoint.Y);
    if (resume) {
      if (tracker) tracker->handled(i);
      continue;
    }
    if (saving_.SaveFilePro(offer) == 0) {
      dialogsStopped = true;
      lateDialog_[doHwd.H] = offer.RevFile;
    } else {
      lateDialog_.erase(doHwd.H);
    }
    if (tracker) tracker->handled(i);
  }
}

}  // namespace fetchora::engine
