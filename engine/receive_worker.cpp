#include "engine/receive_worker.h"

#include <algorithm>
#include <mutex>

#include "core/window_snapshot.h"
#include "engine/offer_give_up.h"
#include "engine/offer_locator.h"
#include "engine/registration.h"
#include "platform/codes.h"
#include "replies/reply_messaging.h"

namespace fetchora::engine {

using namespace platform;
using core::AddLog;

namespace {

// The worker's COM apartment, left on every way out of the thread body.
class ComApartment {
 public:
  explicit ComApartment(core::Runtime& rt) : rt_(rt) {
    const HResult h = rt_.os.accessibility().coInitialize();
    AddLog(rt_, "SniffFile:CoInitializeEx :" + std::to_string(h), 0);
  }
  ~ComApartment() {
    AddLog(rt_, "SniffFile:CoUninitialize", 0);
    rt_.os.accessibility().coUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  core::Runtime& rt_;
};

}  // namespace

ReceiveWorker::ReceiveWorker(core::Runtime& rt, std::shared_ptr<IEvent> stopEvent, core::TGlobalConfig GCF,
                             store::RecordStore& db)
    : rt_(rt),
      stop_(std::move(stopEvent)),
      GCF_(std::move(GCF)),
      db_(db),
      dialogs_(rt, GCF_, db),
      scanner_(
          rt, GCF_, scan_,
          [this](const core::TWinInfo& doHwd, const std::shared_ptr<IAccObject>& ChIAcc,
                 const AccVariant& ChIVar, const std::string& FileName, const std::string& ActName,
                 int isXuchuan) {
            RegistrationContext ctx{rt_, GCF_, db_, scan_.WtFile, scan_.HasFile};
            AddRevArray(ctx, doHwd, ChIAcc, ChIVar, FileName, ActName, isXuchuan);
          },
          *this) {}

// The walk of a scan once more, registering nothing: how many offers the
// chat window lists now, before any filter. A walk that fails counts nothing.
std::size_t ReceiveWorker::countListedOffers(Hwnd chat) {
  const std::vector<ListedOffer> listed = ListOffers(rt_, GCF_, core::GetWinInfo(rt_, chat));
  return static_cast<std::size_t>(
      std::count_if(listed.begin(), listed.end(), [](const ListedOffer& o) { return o.action != "取消"; }));
}

ReceiveWorker::~ReceiveWorker() {
  AddLog(rt_, "SniffFile:Destroy", 0);
}

void ReceiveWorker::Execute() {
  ComApartment apartment(rt_);
  try {
    while (takeNext()) {
    }
  } catch (const std::exception&) {
    // An error that escaped a request ends the worker for this task.
  }
}

bool ReceiveWorker::takeNext() {
  IThreads& threads = rt_.os.threads();
  Msg msg;
  if (!threads.peekMessage(msg, true)) {
    const std::uint32_t r = threads.msgWaitForEvent(stop_.get(), wait::kInfinite);
    return r == wait::kObject0 + 1;  // a message arrived; anything else ends the loop
  }
  if (stop_->wait(0) != wait::kTimeout) return false;
  if (msg.hwnd != 0) {
    threads.dispatchMessage(msg);
  } else if (msg.message == core::WM_SNIFFFILE) {
    handleRequest(static_cast<Hwnd>(msg.wParam));
    // The work lock is not fair: with requests queued back to back the
    // worker would take it again at once and the completion watcher, which
    // waits for it, would never get its turn.
    rt_.os.clock().sleep(0);
  }
  return true;
}

void ReceiveWorker::handleRequest(Hwnd chatWindow) {
  std::lock_guard<ILock> hold(*rt_.workLock);
  scan_.WtFile.clear();
  if (chatWindow == 0) return;
  const core::TWinInfo info = core::GetWinInfo(rt_, chatWindow);
  if (rt_.os.windows().isWindow(info.H)) scanner_.WaitRevFile(info);
}

void ReceiveWorker::StartReply(const std::vector<core::TSaveFile>& WtFile) {
  replies::StartReply(rt_, GCF_, WtFile);
}

DialogSeen ReceiveWorker::SaveFilePro(core::TSaveFile& TSv, const ClickFacts& facts) {
  return dialogs_.SaveFilePro(TSv, facts);
}

bool ReceiveWorker::dialogOpenFor(Hwnd chat) {
  return dialogs_.dialogOpenFor(chat);
}

void ReceiveWorker::closeDialogsOf(Hwnd chat) {
  dialogs_.closeDialogsOf(chat);
}

bool ReceiveWorker::SaveAllFolder(std::vector<core::TSaveFile>& WtFile) {
  if (WtFile.empty()) return true;
  const Hwnd chat = WtFile.front().txHwd;
  return dialogs_.SaveAllFolder(WtFile, [this, chat] { return countListedOffers(chat); }) != 0;
}

bool ReceiveWorker::FitInOneFolder(const std::vector<core::TSaveFile>& WtFile) {
  return dialogs_.FitInOneFolder(WtFile);
}

void ReceiveWorker::GiveUpOffer(const core::TSaveFile& offer, const std::string& why, bool unusableTarget) {
  engine::GiveUpOffer(rt_, GCF_, db_, offer, why, unusableTarget);
}

void ReceiveWorker::GiveUpAgain(const core::TSaveFile& offer, const std::string& why) {
  core::AddLog(rt_, "  SaveFile:" + offer.RevFile + "||接收失败:" + why + "(先前已告知)", 1);
  if (offer.ID != 0) db_.DeleteRecorded(offer.ID);
}

int ReceiveWorker::givenUpEarlier(Hwnd chat, const std::string& name) {
  return db_.isOpen() ? static_cast<int>(db_.FindGivenUp(chat, name).size()) : 0;
}

}  // namespace fetchora::engine
