// The program from its start to its end: the single instance, the creation
// of the main window in its fixed order, the message loop, every close
// request, and the end that waits for the last task's threads.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/runtime.h"
#include "core/settings_store.h"
#include "online/fetching_browser.h"
#include "online/online_services.h"
#include "shell/form_settings.h"
#include "shell/main_window.h"
#include "shell/task_control.h"

namespace fetchora::app {

inline constexpr const char* kInstanceMutexName = "IFetchora";

class Program {
 public:
  Program(platform::Platform& os, shell::ProgramConfig config, shell::TaskThreadFactory factory);
  ~Program();

  // Runs the whole program; the exit code.
  int Run();

  // Called on the UI thread once the main window exists and again just
  // before it goes (null), so that a driver can reach it.
  std::function<void(Program*)> onReady;
  // Called once the main window's platform window exists, before the
  // creation steps run: a view attaches its real controls here.
  std::function<void(shell::TFetchora&)> onWindowCreated;
  // The online services' views and checks; each may stay empty (the
  // simulated desktop): the banner's browser then shows nothing, the news
  // pop-up is headless and downloads get the build's own signature check.
  // Called once the banner's browser exists: a view shows its documents.
  std::function<void(shell::TFetchora&, online::FetchingBannerBrowser&)> onBannerCreated;
  // A browser the view puts in front of the one that loads pages itself (it
  // may fall back on that one); null or empty: that one is the banner's.
  std::function<online::IBannerBrowser*(online::FetchingBannerBrowser&)> wrapBannerBrowser;
  // A window for one news pop-up.
  std::function<std::unique_ptr<online::INewsPopupWindow>(shell::TFetchora&)> makePopupWindow;
  // The check of a download for the publisher setting.
  std::function<std::shared_ptr<online::ISignatureVerifier>(const std::string& publisher)> makeVerifier;

  shell::TFetchora& main() { return *main_; }
  shell::TaskControl& task() { return *task_; }
  shell::FormSettings& settings() { return *settings_; }
  core::Runtime& runtime() { return *rt_; }
  online::OnlineServices* online() { return online_.get(); }
  online::FetchingBannerBrowser* bannerBrowser() { return browser_.get(); }
  online::INewsPopupWindow* popupWindow() { return popupWindow_.get(); }

  // Handlers of the main window.
  void FormCreate();
  // `sessionEnd`: asked by the end of the Windows session.
  bool FormCloseQuery(bool sessionEnd = false);
  static int GetScreenDpi(platform::Platform& os) { return os.windows().screenDpi(); }
  // Half-way values go to the even neighbour.
  static int RoundHalfEven(double v);

 private:
  bool secondInstance();
  // Creates the main window and runs its creation steps. An error on the
  // way is shown in the program's own box and the start ends: false.
  bool start();
  // Attaches the handlers of the main window's controls.
  void wireHandlers();
  // False when a thread of a task is still running after the bound.
  bool waitForTaskThreads();
  // The waiting part of the program end, once: stops a task still running,
  // waits for the task threads and closes the database. False when a task
  // thread is still running after the bound.
  bool settleEnd();
  void runMessageLoop();
  bool ask(const std::string& text);
  // The settings save at the end of the session: a failure is logged only.
  void saveAtSessionEnd();
  // The settings load's wait for a settings file another program holds,
  // and the notice of files that stayed unreadable.
  void waitForSettingsFile();
  void tellUnreadSettings();
  // OpenDatabase with its log lines; tells the user when an unusable file
  // was moved aside.
  void openRecordDatabase();
  void retryRecordDatabase();
  // The banner's preparation and first load; the pop-up timer's handler.
  void startOnline();
  // The update's calls on the main window.
  void wireUpdateHost();
  // Reads whether the hook library belongs to this program; says so when
  // not, and loads it only when it does.
  void loadHookLibrary();
  bool mayStartTask();
  void PopTimeTimer();
  void ShowNewsPopup();

  platform::Platform& os_;
  shell::ProgramConfig config_;
  shell::TaskThreadFactory factory_;
  std::unique_ptr<core::Runtime> rt_;
  std::unique_ptr<platform::INamedMutex> mutex_;
  std::unique_ptr<shell::TFetchora> main_;
  std::unique_ptr<shell::TaskControl> task_;
  std::unique_ptr<core::SettingsStore> store_;
  std::unique_ptr<shell::FormSettings> settings_;
  std::unique_ptr<online::FunctionUpdateHost> updateHost_;
  std::unique_ptr<online::FetchingBannerBrowser> browser_;
  std::unique_ptr<online::OnlineServices> online_;
  std::unique_ptr<online::INewsPopupWindow> popupWindow_;
  std::unique_ptr<online::NewsPopup> popup_;
  std::uint64_t popupSerial_ = 0;
  // Why the hook library beside the program is not the one built with it;
  // empty when it is. No task starts while it is not.
  std::string libraryMismatch_;
  std::optional<bool> settled_;
  // Auto-start waits for a database another program held at start.
  bool autoStartPending_ = false;
};

}  // namespace fetchora::app
