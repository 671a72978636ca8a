// The receive worker of one receiving task. Creating it starts its thread
// at once; the thread owns everything it works with and ends by itself after
// the task's stop event was signalled. Task control keeps only this handle.
#pragma once

#include <memory>

#include "core/runtime.h"
#include "platform/threads.h"
#include "store/record_store.h"

namespace fetchora::engine {

class TWaitRevFileThread {
 public:
  // Takes a copy of rt.GCF (the task's configuration). `stopEvent` is the
  // task's manual-reset stop event; `db` outlives the thread.
  TWaitRevFileThread(core::Runtime& rt, std::shared_ptr<platform::IEvent> stopEvent, store::RecordStore& db);

  // Where intake posts WM_SNIFFFILE.
  platform::ThreadId ThreadID() const { return thread_->id(); }
  const std::shared_ptr<platform::IThread>& thread() const { return thread_; }

 private:
  std::shared_ptr<platform::IThread> thread_;
};

}  // namespace fetchora::engine
