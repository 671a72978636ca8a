/*
 * Builds both threads of a task around one stop event and one record store, so that a single event
 * reaches the two, and returns them together.
 */
#include "intake/task_threads.h"

#include "engine/wait_rev_file_thread.h"
#include "replies/wath_file_thread.h"

namespace fetchora::intake {

TaskThreads StartTaskThreads(core::Runtime& rt, store::RecordStore& db, std::shared_ptr<platform::IEvent> stopEvent,
                             platform::Hwnd mainWindow) {
  TaskThreads t;
  engine::TWaitRevFileThread worker(rt, stopEvent, db);
  t.worker = worker.thread();
  t.watcher = replies::TWathFileThread::Create(rt, stopEvent, mainWindow, db);
  return t;
}

}  // namespace fetchora::intake
