// Window intake: the listen timer pass, the WM_APPMSG handler with its
// filters, the hand-off to the receive worker and QQ's pop-up click.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "core/window_records.h"

namespace fetchora::intake {

// What intake needs of the main window.
class IIntakeHost {
 public:
  virtual ~IIntakeHost() = default;
  virtual platform::Hwnd mainWindow() = 0;
  // Thread id of the running task's receive worker; 0 when none.
  virtual platform::ThreadId workerThreadId() = 0;
  // Text of the interval box (seconds).
  virtual std::string listenIntervalText() = 0;
  // The records view and today's count are read again.
  virtual void refreshRecords() = 0;
  // Brings the application back from the notification area: restored,
  // normal state, visible.
  virtual void restoreMainWindow() = 0;
};

class Intake {
 public:
  static constexpr std::uintptr_t kListenTimerId = 0x4C53;  // "LS"

  Intake(core::Runtime& rt, IIntakeHost& host);

  // The listen timer runs during a task only: first pass one second after
  // the start, then at the chosen interval.
  void startListening();
  void stopListening();
  bool listening() const { return listening_; }
  std::uint32_t listenInterval() const { return interval_; }
  int listenCounter() const { return counter_; }

  // One pass of the listen timer (ListenFileTimer).
  void ListenFileTimer();
  // The handler of WM_APPMSG.
  void ApplicationMsg(const core::TFormMsg& msg);
  // The hand-off to the worker, at most once per window and listen interval.
  void PostSniffFile(const core::TWinInfo& info);
  // Clicks the "另存为" element of QQ's pop-up; true when it was found.
  bool ClickTipSaveAs(platform::Hwnd popup, const std::shared_ptr<platform::IAccObject>& node);

  std::int32_t LastSiffHwd = 0;
  std::int32_t LastSiffTick = 0;

 private:
  std::vector<platform::Hwnd> saveAsDialogs();
  platform::Hwnd popupsSaveAsDialog(platform::Hwnd popup, const std::vector<platform::Hwnd>& before);
  static std::uint32_t IntervalFromText(const std::string& text);
  void setInterval(std::uint32_t ms);
  void postCheckFile(platform::Hwnd h);
  void showMain();

  core::Runtime& rt_;
  IIntakeHost& host_;
  bool listening_ = false;
  std::uint32_t interval_ = 1000;
  int counter_ = 0;
};

}  // namespace fetchora::intake
