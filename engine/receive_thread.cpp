#include "engine/receive_thread.h"

#include "engine/receive_worker.h"

namespace fetchora::engine {

TWaitRevFileThread::TWaitRevFileThread(core::Runtime& rt, std::shared_ptr<platform::IEvent> stopEvent,
                                       store::RecordStore& db) {
  core::AddLog(rt, "SniffFile:Create", 0);
  auto worker = std::make_shared<ReceiveWorker>(rt, std::move(stopEvent), rt.GCF, db);
  thread_ = rt.os.threads().start("TWaitRevFileThread", [worker]() mutable {
    // The body holds the only reference: the worker goes when it returns.
    std::shared_ptr<ReceiveWorker> self = std::move(worker);
    self->Execute();
  });
}

}  // namespace fetchora::engine
