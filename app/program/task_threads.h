// The threads of a receiving task: the receive worker and the completion
// watcher, started in that order.
#pragma once

#include "shell/task_control.h"

namespace fetchora::app {

shell::TaskThreads StartTaskThreads(core::Runtime& rt, store::RecordStore& db,
                                    std::shared_ptr<platform::IEvent> stopEvent, platform::Hwnd mainWindow);

}  // namespace fetchora::app
