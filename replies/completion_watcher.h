// The completion watcher of a receiving task: a thread of its own that, once
// a second, confirms or fails the saved offers of one chat window, closes
// the conversation's rows when its transfers are over, sends the finished
// and failed messages and asks the main window to refresh the records view.
#pragma once

#include <memory>

#include "core/runtime.h"
#include "platform/threads.h"
#include "replies/completion_cycle.h"
#include "store/record_store.h"

namespace fetchora::replies {

// The pause between two cycles.
constexpr std::int32_t kCyclePauseMs = 1000;

class TWathFileThread {
 public:
  // Starts the watcher at once on a thread that owns it and frees it when
  // it ends. `stopEvent` (manual reset) ends it at its next look;
  // `mainWindow` receives AM_REFRESH. The returned handle only lets the
  // caller wait for the end.
  static std::shared_ptr<platform::IThread> Create(core::Runtime& rt,
                                                   std::shared_ptr<platform::IEvent> stopEvent,
                                                   platform::Hwnd mainWindow, store::RecordStore& records);

  // The watcher keeps the settings of its task: it takes a copy of GCF when
  // it is created, at the task start.
  TWathFileThread(core::Runtime& rt, std::shared_ptr<platform::IEvent> stopEvent, platform::Hwnd mainWindow,
                  store::RecordStore& records);

  // The thread body: cycles until the stop event is seen or a cycle fails.
  void Execute();

 private:
  bool stopRequested();
  // One cycle under the work lock.
  void cycle();
  // Asks the main window to refresh the records view and today's count.
  void RefreshVCL();

  core::Runtime& rt_;
  const core::TGlobalConfig config_;
  std::shared_ptr<platform::IEvent> stopEvent_;
  platform::Hwnd mainWindow_;
  store::RecordStore& records_;
  PassedOverWindows passedOver_;
  RecordedRowSweep recordedRows_;
  std::uint64_t cycles_ = 0;
};

}  // namespace fetchora::replies
