// The threads of a receiving task: the receive worker and the completion
// watcher, started in that order.
#pragma once

#include "intake/task_control.h"

namespace fetchora::intake {

TaskThreads StartTaskThreads(core::Runtime& rt, store::RecordStore& db, std::shared_ptr<platform::IEvent> stopEvent,
                             platform::Hwnd mainWindow);

}  // namespace fetchora::intake
