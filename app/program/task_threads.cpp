/*
 * Builds a task's two threads around the same stop event and record store and returns their
 * handles.
 */
#include "app/program/task_threads.h"

#include "engine/receive_thread.h"
#include "replies/completion_watcher.h"

namespace fetchora::app {

shell::TaskThreads StartTaskThreads(core::Runtime& rt, store::RecordStore& db,
                                    std::shared_ptr<platform::IEvent> stopEvent, platform::Hwnd mainWindow) {
  shell::TaskThreads t;
  engine::TWaitRevFileThread worker(rt, stopEvent, db);
  // The worker object is destroyed on return; the caller keeps just this handle.
  t.worker = worker.thread();
  t.watcher = replies::TWathFileThread::Create(rt, stopEvent, mainWindow, db);
  return t;
}

}  // namespace fetchora::app
