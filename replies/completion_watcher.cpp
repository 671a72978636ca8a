#include "replies/completion_watcher.h"

#include <mutex>

#include "core/shared_records.h"
#include "platform/codes.h"
#include "replies/completion_cycle.h"
#include "replies/reply_queue.h"
#include "store/record_store.h"

namespace fetchora::replies {

using namespace platform;

namespace {

// The thread's COM apartment for its accessibility calls.
class ComApartment {
 public:
  explicit ComApartment(IAccessibility& acc) : acc_(acc), initialised_(hr::succeeded(acc.coInitialize())) {}
  ~ComApartment() {
    if (initialised_) acc_.coUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  IAccessibility& acc_;
  bool initialised_;
};

}  // namespace

std::shared_ptr<IThread> TWathFileThread::Create(core::Runtime& rt, std::shared_ptr<IEvent> stopEvent,
                                                 Hwnd mainWindow, store::RecordStore& records) {
  auto watcher = std::make_shared<TWathFileThread>(rt, std::move(stopEvent), mainWindow, records);
  core::AddLog(rt, "WathFile:Create:", 2);
  return rt.os.threads().start("WathFile", [self = std::move(watcher)]() mutable {
    self->Execute();
    self.reset();  // the watcher goes with its thread, whoever keeps the handle
  });
}

TWathFileThread::TWathFileThread(core::Runtime& rt, std::shared_ptr<IEvent> stopEvent, Hwnd mainWindow,
                                 store::RecordStore& records)
    : rt_(rt),
      config_(rt.GCF),
      stopEvent_(std::move(stopEvent)),
      mainWindow_(mainWindow),
      records_(records) {}

void TWathFileThread::Execute() {
  ComApartment apartment(rt_.os.accessibility());
  try {
    while (!stopRequested()) {
      try {
        cycle();
      } catch (const store::StoreError& e) {
        // Another program holds the database for longer than a statement
        // waits: the rows wait for the next cycle. Ending here would leave
        // files that arrive unrecorded, and the next task start would delete
        // their rows. Any other database error ends the watcher.
        if (!e.held()) throw;
        core::AddLog(rt_, std::string("WathFile:DB Error:") + e.what(), 2);
      }
      core::Delay(rt_, kCyclePauseMs);
    }
  } catch (const std::exception&) {
    // The task goes on without completion checks; the rows stay saving and
    // the next task start clears those still undecided.
  }
}

bool TWathFileThread::stopRequested() {
  return stopEvent_->wait(0) != wait::kTimeout;
}

void TWathFileThread::cycle() {
  std::lock_guard<ILock> work(*rt_.workLock);
  // Messages that waited for the keyboard go first, in their order.
  SendWaitingReplies(rt_);
  CompletionCycle cycle(rt_, config_, records_, passedOver_);
  bool refresh = cycle.run();
  if (++cycles_ % kClosedChatCycles == 0) refresh = recordedRows_.run(rt_, records_) || refresh;
  if (refresh) RefreshVCL();
}

void TWathFileThread::RefreshVCL() {
  rt_.os.windows().postMessage(mainWindow_, core::WM_APPMSG, core::AM_REFRESH, 0);
}

}  // namespace fetchora::replies
