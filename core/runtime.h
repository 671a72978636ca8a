// What every part of the running program shares: the platform, the global
// configuration, the work lock, the no-offer list, the diagnostics log and
// the chat messages that wait for the keyboard.
// One instance per program process, created at start-up.
#pragma once

#include <memory>
#include <string>

#include "core/diagnostics_log.h"
#include "core/ignore_list.h"
#include "core/shared_records.h"
#include "core/user_notices.h"
#include "core/waiting_replies.h"
#include "platform/platform.h"

namespace fetchora::core {

struct Runtime {
  // Must be constructed on the UI thread.
  explicit Runtime(platform::Platform& os);

  platform::Platform& os;
  platform::ThreadId uiThread;
  TGlobalConfig GCF;
  std::unique_ptr<platform::ILock> workLock;
  IgnoreList NotHasFileList;
  DiagnosticsLog log;
  UserNotices notices;
  WaitingReplies waitingReplies;

  bool onUiThread() { return os.threads().currentThreadId() == uiThread; }
};

// Appends a line to a diagnostics channel (0..3); any thread; never throws.
void AddLog(Runtime& rt, const std::string& text, int channel);
// Lets `ms` milliseconds pass. On the UI thread the message queue is served
// meanwhile; on a worker thread only time passes and queued messages stay.
void Delay(Runtime& rt, std::int32_t ms);
// Restores a window if minimised and makes it the active foreground window.
void BringWindowFront(Runtime& rt, platform::Hwnd h);

// The work lock, held by the UI thread for the life of this object. While a
// worker holds it (a scan can take many seconds) the UI thread keeps serving
// its queue: a worker never waits for a UI thread that waits for it.
class UiWorkLock {
 public:
  explicit UiWorkLock(Runtime& rt);
  ~UiWorkLock();
  UiWorkLock(const UiWorkLock&) = delete;
  UiWorkLock& operator=(const UiWorkLock&) = delete;

 private:
  Runtime& rt_;
};

}  // namespace fetchora::core
