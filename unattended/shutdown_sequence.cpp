/*
 * Runs one shutdown sequence on two background tasks. The first blocks in the message box while
 * the second finds that box by class and title, counts its button down and finally presses it. The
 * `answered` event ends the countdown once the box returns, and only OK leads on to the shutdown
 * request.
 */
#include "unattended/shutdown_sequence.h"

#include <exception>

#include "unattended/idle_rules.h"
#include "unattended/shutdown_rules.h"

namespace fetchora::unattended {

using namespace platform;

namespace {
constexpr std::uint32_t kStepMs = 900;
constexpr std::uint32_t kLookMs = 100;
}  // namespace

void StartShutdownTask(Platform& os, std::shared_ptr<ShutdownState> state, ShutdownOrder order) {
  // The task holds its own share of the state but only a reference to os, which must outlive it.
  os.threads().start("TimeShutDown", [&os, state, order] {
    if (!DayMatches(order.weekIndex, order.dayNumber)) return;
    try {
      TimeShutDown(os, *state, IntOr(order.delayText, kDefaultShutDelay), order.owner);
    } catch (const std::exception&) {
      // Nothing to tell: the computer simply stays on.
    }
  });
}

bool TimeShutDown(Platform& os, ShutdownState& state, int delayTime, Hwnd owner) {
  std::shared_ptr<IEvent> answered = os.threads().createEvent(true, false);
  // Started before the box, because messageBox blocks until it is answered.
  os.threads().start("ShutdownCountdown", [&os, answered, delayTime] {
    try {
      RunCountdown(os, *answered, delayTime);
    } catch (const std::exception&) {
      // The dialog then waits for the user.
    }
  });
  const int answer = os.dialogs().messageBox(owner, ShutdownDialogText(delayTime), kShutdownDialogTitle,
                                             mb::kIconWarning | mb::kOkCancel);
  answered->set();
  if (answer != mb::kIdOk) return false;
  os.system().enablePrivilege("SeShutdownPrivilege");
  // Set before the request, since Windows may ask this program about the session's end before the
  // call returns; a failed request takes it back.
  state.ownShutdown = true;
  if (!RequestShutdown(os.system())) {
    state.ownShutdown = false;
    return false;
  }
  // Windows now asks every program whether the session may end; this one
  // lets it pass without a question and ends when it really ends.
  return true;
}

void RunCountdown(Platform& os, IEvent& answered, int delayTime) {
  IWindows& w = os.windows();
  Hwnd dialog = 0;
  Hwnd button = 0;
  int i = 0;
  for (;;) {
    if (!dialog) dialog = w.findWindow(std::string(kDialogClass), std::string(kShutdownDialogTitle));
    if (dialog && !button) button = w.findWindowEx(dialog, 0, std::string("Button"), std::string(kOkCaption));
    if (button) {
      // Together with the 100 ms wait below, one step takes about a second.
      os.clock().sleep(kStepMs);
      ++i;
      if (!w.isWindow(dialog)) return;
      w.sendSetText(button, CountdownCaption(delayTime - i));
      // A delay of 30 shows 29 after the first step and 0 at the thirtieth, which confirms; a
      // delay of 0 or less confirms at the first step.
      if (i >= delayTime) {
        w.postMessage(button, wm::kKeyDown, vk::kReturn, 0);
        return;
      }
    }
    if (answered.wait(kLookMs) == wait::kObject0) return;
  }
}

bool RequestShutdown(ISystem& system) {
  if (system.exitWindows(ewx::kShutdown | ewx::kPowerOff)) return true;
  return system.shellExecute(0, "Open", "shutdown", "-s -t 2", "", sw::kHide);
}

}  // namespace fetchora::unattended
