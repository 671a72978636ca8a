// The main window TFetchora: its platform window, the abstract form of its
// controls, and the dispatch of its messages to intake, timers and the
// diagnostics log. Task control, start-up and close plug in through the
// handlers below.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/runtime.h"
#include "intake/hook_library.h"
#include "intake/intake.h"
#include "shell/form.h"
#include "shell/log_form.h"
#include "shell/records_panel.h"
#include "store/record_store.h"

namespace fetchora::shell {

inline constexpr const char* kMainWindowClass = "TFetchora";
// The hidden application window that owns the main window.
inline constexpr const char* kApplicationWindowClass = "TFetchoraApplication";
inline constexpr const char* kAppTitle = "Morvane软件";

// Program values that are settings of their own, not controls.
struct ProgramConfig {
  std::string accessCode = "8830417";
  store::StoreSettings store;
};

class TFetchora : public platform::IWindowProc, public intake::IIntakeHost {
 public:
  // Timers of the main window.
  static constexpr std::uintptr_t kListenFileTimer = intake::Intake::kListenTimerId;
  static constexpr std::uintptr_t kTickTimer = 0x5454;
  static constexpr std::uintptr_t kAuTickLeaveTimer = 0x414C;
  static constexpr std::uintptr_t kPopTimeTimer = 0x5054;
  // The tray icon's callback message.
  static constexpr std::uint32_t kTrayMessage = 0x0402;
  // Runs a queued call on the UI thread (the simulated user, other threads).
  static constexpr std::uint32_t kRunOnUiMessage = 0x0400 + 0x2F2;
  // A page of the banner strip came in.
  static constexpr std::uint32_t kBannerLoadedMessage = 0x0400 + 0x2F3;

  TFetchora(core::Runtime& rt, ProgramConfig config);
  ~TFetchora() override;
  TFetchora(const TFetchora&) = delete;
  TFetchora& operator=(const TFetchora&) = delete;

  // Creates the platform window (hidden) and the form's controls.
  void createWindow();
  platform::Hwnd handle() const { return hwnd_; }
  // The program's application window: never shown, the owner of the main
  // window and of the boxes that background tasks show. Styles that concern
  // the program as a whole (no task-bar button) go on it, not on the main
  // window.
  platform::Hwnd applicationWindow() const { return appHwnd_; }
  core::Runtime& runtime() { return rt_; }
  const ProgramConfig& config() const { return config_; }
  Form& form() { return *form_; }
  intake::Intake& intake() { return intake_; }
  intake::HookLibrary& hook() { return hook_; }
  // The record database, once the data folder is known.
  store::RecordStore& records();
  // Creates the record store and the records view over it.
  void createRecordStore();
  store::RecordsView* recordsView() { return recordsView_.get(); }
  FormRecordsPanel* recordsPanel() { return recordsPanel_.get(); }

  // --- handlers plugged in by the other parts ------------------------------
  void setTimerHandler(std::uintptr_t id, std::function<void()> handler);
  // A message of the program's own range (WM_USER and up) not handled here.
  void setMessageHandler(std::uint32_t message, std::function<void()> handler);
  // While an update runs the tray icon does not answer.
  void setTrayEnabled(bool enabled) { trayEnabled_ = enabled; }
  bool trayEnabled() const { return trayEnabled_; }
  // The close request; true lets the window close.
  void setCloseQuery(std::function<bool()> query) { closeQuery_ = std::move(query); }
  // The end of the Windows session. `query` answers whether the session may
  // end (the close request when there is none); `end` runs when it really
  // ends, before the message loop is left, since the process may be ended
  // as soon as this window has answered; `calledOff` runs when another
  // program refused the end after this one allowed it.
  struct SessionHandlers {
    std::function<bool()> query;
    std::function<void()> end;
    std::function<void()> calledOff;
  };
  SessionHandlers& sessionHandlers() { return session_; }
  void setWorkerThreadSource(std::function<platform::ThreadId()> source) {
    workerThread_ = std::move(source);
  }
  void setRefreshHandler(std::function<void()> refresh) { refresh_ = std::move(refresh); }
  // The records grid's context menu ("clear", "export").
  void setRecordsMenu(std::function<void(const std::string&)> menu) { recordsMenu_ = std::move(menu); }
  void recordsAction(const std::string& item) {
    if (recordsMenu_) recordsMenu_(item);
  }

  // Queues a call for the UI thread; any thread.
  void runOnUi(std::function<void()> call);
  // Asks the window to close as its close box does.
  void requestClose();

  // --- the shell's own handlers ---------------------------------------------
  void ShowLogExecute();
  TLogForm* logForm() { return logForm_.get(); }
  void closeLogForm();
  void MinimizeToTrayClick();
  void ShowHidleExecute();
  void ExitMenuClick();
  bool visible();
  // The exit mark (the form's hint).
  bool exitMarked() { return form_->root().hint() == "Exit"; }
  void balloon(const std::string& title, const std::string& text);

  // --- IIntakeHost ----------------------------------------------------------
  platform::Hwnd mainWindow() override { return hwnd_; }
  platform::ThreadId workerThreadId() override;
  std::string listenIntervalText() override;
  void refreshRecords() override;
  void restoreMainWindow() override;

  // --- IWindowProc ------------------------------------------------------------
  std::int64_t onMessage(platform::Hwnd h, std::uint32_t message, std::uint64_t wParam,
                         std::int64_t lParam) override;

 private:
  // The close request; true when the window may close.
  bool onClose();
  bool onQueryEndSession();
  void onEndSession(bool ending);
  void runQueued();
  void attachOwnHandlers();

  core::Runtime& rt_;
  ProgramConfig config_;
  std::unique_ptr<Form> form_;
  platform::Hwnd hwnd_ = 0;
  // A close asked of the application window is the main window's close.
  struct ApplicationProc : platform::IWindowProc {
    explicit ApplicationProc(TFetchora& m) : main(m) {}
    std::int64_t onMessage(platform::Hwnd, std::uint32_t message, std::uint64_t, std::int64_t) override;
    TFetchora& main;
  };
  ApplicationProc appProc_{*this};
  platform::Hwnd appHwnd_ = 0;
  intake::Intake intake_;
  intake::HookLibrary hook_;
  std::unique_ptr<store::RecordStore> records_;
  std::unique_ptr<FormRecordsPanel> recordsPanel_;
  std::unique_ptr<store::RecordsView> recordsView_;
  SilentExportWindow exportWindow_;
  std::unique_ptr<TLogForm> logForm_;
  std::map<std::uintptr_t, std::function<void()>> timers_;
  std::map<std::uint32_t, std::function<void()>> messages_;
  bool trayEnabled_ = true;
  std::function<bool()> closeQuery_;
  SessionHandlers session_;
  std::function<platform::ThreadId()> workerThread_;
  std::function<void()> refresh_;
  std::function<void(const std::string&)> recordsMenu_;
  std::mutex queueMutex_;  // guards queue_ only
  std::deque<std::function<void()>> queue_;
  bool closing_ = false;
};

}  // namespace fetchora::shell
