#include "unattended/unattended.h"

#include "unattended/auto_run.h"
#include "unattended/idle_rules.h"
#include "unattended/shutdown_rules.h"

namespace fetchora::unattended {

using shell::Control;
using shell::ControlEvent;
using shell::TFetchora;

Unattended::Unattended(TFetchora& main, shell::TaskControl& task)
    : main_(main), task_(task), os_(main.runtime().os) {}

void Unattended::setTimer(std::uintptr_t id, bool on) {
  if (on)
    os_.windows().setTimer(main_.handle(), id, 1000);
  else
    os_.windows().killTimer(main_.handle(), id);
}

void Unattended::ckLeaveClick() {
  setTimer(TFetchora::kAuTickLeaveTimer, c("ckLeave").checked());
}

void Unattended::EdtLeaveTimeKeyPress(std::string& key) {
  KeepDigitsAndBackspace(key);
}

std::uint32_t Unattended::GetStaticTime() {
  return IdleSeconds(os_.clock().tickCount(), os_.input().lastInputTick());
}

void Unattended::AuTickLeaveTimer() {
  Control& leave = c("ckLeave");
  if (!leave.enabled() || !leave.checked()) {
    setTimer(TFetchora::kAuTickLeaveTimer, false);
    return;
  }
  // The box is locked during a task; a task is never stopped from here.
  if (task_.running()) return;
  const std::int64_t minutes = IntOr(c("EdtLeaveTime").text(), kDefaultLeaveMinutes);
  if (static_cast<std::int64_t>(GetStaticTime()) >= minutes * 60) task_.ActPlanExecute();
}

void Unattended::TickTimerTimer() {
  const platform::LocalTime now = os_.clock().localTime();
  if (!IsShutdownSecond(now, c("EdtShutTime").timeOfDay())) return;
  // A late tick followed by the next one, or a doubled one, may fall in
  // the same second: one sequence per minute.
  const std::int64_t minute = MinuteKey(now);
  if (lastSequenceMinute_ == minute) return;
  lastSequenceMinute_ = minute;
  ShutdownOrder order{c("EdtShutWeek").itemIndex(), c("EdtShutDelay").text(), DayNumber(now),
                      main_.applicationWindow()};
  StartShutdownTask(os_, state_, std::move(order));
}

void Unattended::ckAutoRunClick() {
  ApplyAutoRun(os_.registry(), os_.dialogs(),
               {c("ckAutoRun").checked(), os_.system().ownImagePath(), main_.handle()});
}

namespace {

// The end of the session that this program's own shutdown brought: the
// settings are saved and nobody is asked. The task goes on until the
// session really ends, so that a shutdown that another program calls off
// leaves the computer receiving.
bool PassOwnShutdown(const SessionEnd& end) {
  end.saveSettings();
  return true;
}

}  // namespace

void Unattended::sessionCalledOff() {
  state_->ownShutdown = false;
  const bool restart = taskStoppedBySessionEnd_;
  taskStoppedBySessionEnd_ = false;
  if (restart && !task_.running()) task_.ActPlanExecute();
}

Control::Handler AttachUnattended(TFetchora& main, shell::TaskControl& task, SessionEnd end) {
  auto u = std::make_shared<Unattended>(main, task);
  shell::Form& form = main.form();
  form.control("ckLeave").setHandler(ControlEvent::Click, [u](Control&) { u->ckLeaveClick(); });
  form.control("EdtLeaveTime").setKeyHandler([](Control&, std::string& key) {
    Unattended::EdtLeaveTimeKeyPress(key);
  });
  main.setTimerHandler(TFetchora::kAuTickLeaveTimer, [u] { u->AuTickLeaveTimer(); });
  main.setTimerHandler(TFetchora::kTickTimer, [u] { u->TickTimerTimer(); });
  shell::TFetchora::SessionHandlers& session = main.sessionHandlers();
  session.query = [u, &task, end = std::move(end)] {
    const bool wasRunning = task.running();
    const bool allowed = u->ownShutdown() ? PassOwnShutdown(end) : end.closeQuery();
    u->sessionEndAllowed(allowed && wasRunning && !task.running());
    return allowed;
  };
  session.calledOff = [u] { u->sessionCalledOff(); };
  return [u](Control&) { u->ckAutoRunClick(); };
}

}  // namespace fetchora::unattended
