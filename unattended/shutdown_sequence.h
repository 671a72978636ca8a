// The scheduled shutdown once its second has come: the background task that
// shows the dialog and asks Windows to shut down, and the countdown that
// confirms the dialog by itself when nobody answers it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace fetchora::unattended {

inline constexpr const char* kShutdownDialogTitle = "定时关机提示";
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kOkCaption = "确定";

// Shared by the main window and the shutdown's background tasks.
struct ShutdownState {
  // Set once this program asked Windows to shut down: its own close
  // request then lets the program end without asking.
  std::atomic<bool> ownShutdown{false};
};

// What the background task is handed at the set second: copies, so that it
// reads no control.
struct ShutdownOrder {
  int weekIndex = -1;
  std::string delayText;
  int dayNumber = 0;
  // The program's application window: it owns the dialog, so that the
  // dialog blocks neither the main window nor anything else.
  platform::Hwnd owner = 0;
};

// Starts the background task of one shutdown sequence.
void StartShutdownTask(platform::Platform& os, std::shared_ptr<ShutdownState> state, ShutdownOrder order);

// Shows the dialog (on the calling thread) with its countdown and, on OK,
// requests the shutdown. True when the shutdown was requested.
bool TimeShutDown(platform::Platform& os, ShutdownState& state, int delayTime, platform::Hwnd owner);

// Finds the dialog's OK button and counts it down once a second; confirms
// the dialog at 0. Ends as soon as `answered` is set or the dialog has gone.
void RunCountdown(platform::Platform& os, platform::IEvent& answered, int delayTime);

// Shutdown with power-off; the "shutdown" command when Windows refuses.
// True when one of them was started.
bool RequestShutdown(platform::ISystem& system);

}  // namespace fetchora::unattended
