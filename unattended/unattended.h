// Unattended operation on the main window: the idle auto-start, the time
// test of the scheduled shutdown and start with Windows. Every handler runs
// on the UI thread; the shutdown itself runs on background tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/main_window.h"
#include "shell/task_control.h"
#include "unattended/shutdown_sequence.h"

namespace fetchora::unattended {

class Unattended {
 public:
  Unattended(shell::TFetchora& main, shell::TaskControl& task);

  void ckLeaveClick();
  static void EdtLeaveTimeKeyPress(std::string& key);
  void AuTickLeaveTimer();
  // Whole seconds since the user's last keyboard or mouse input.
  std::uint32_t GetStaticTime();
  void TickTimerTimer();
  void ckAutoRunClick();

  // True once this program asked Windows to shut down, until the end of
  // the session that followed was called off.
  bool ownShutdown() const { return state_->ownShutdown; }
  // The end of the session was allowed; `taskStopped`: the close request
  // stopped the running task for it.
  void sessionEndAllowed(bool taskStopped) { taskStoppedBySessionEnd_ = taskStopped; }
  // Another program refused the end: the task the close request stopped
  // starts again, so that an unattended computer goes on receiving.
  void sessionCalledOff();

 private:
  shell::Control& c(const char* name) { return main_.form().control(name); }
  void setTimer(std::uintptr_t id, bool on);

  shell::TFetchora& main_;
  shell::TaskControl& task_;
  platform::Platform& os_;
  std::shared_ptr<ShutdownState> state_ = std::make_shared<ShutdownState>();
  std::optional<std::int64_t> lastSequenceMinute_;
  bool taskStoppedBySessionEnd_ = false;
};

// What the program does when the session ends: `saveSettings` stores the
// settings, `closeQuery` is the main window's ordinary close request.
struct SessionEnd {
  std::function<void()> saveSettings;
  std::function<bool()> closeQuery;
};

// Attaches the handlers to the program's main window and lets the end of
// the session that a shutdown of the program's own brought pass without
// asking. The result is the click
// handler of ckAutoRun, which the settings load attaches as its last step.
shell::Control::Handler AttachUnattended(shell::TFetchora& main, shell::TaskControl& task, SessionEnd end);

}  // namespace fetchora::unattended
