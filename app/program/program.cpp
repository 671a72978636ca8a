#include "app/program/program.h"

#include <cmath>
#include <utility>

#include "app/program/task_threads.h"
#include "core/naming_rules.h"
#include "core/text.h"
#include "core/window_snapshot.h"
#include "online/headless_popup.h"
#include "online/install_check.h"
#include "online/pop_schedule.h"
#include "online/update_steps.h"
#include "online/version.h"
#include "replies/typing_note.h"
#include "unattended/unattended.h"

namespace fetchora::app {

using namespace platform;

namespace {
constexpr const char* kLibraryMismatchText =
    "软件文件不完整：daZurazo.dll 与本程序的版本不一致，无法开始自动接收，请重新安装或手动下载更新！";
// The box of a start that cannot go on; the support number follows.
constexpr const char* kStartFailed = "软件启动失败,请联系【Morvane软件】开发QQ:";
constexpr const char* kTabHint = "如果需要进行设置，请先【停止自动接收】后进行操作！！";
// How long the start waits for a settings file another program holds,
// and the pause between two reads.
constexpr std::uint32_t kSettingsWaitMs = 10000;
constexpr std::uint32_t kSettingsRetryPauseMs = 500;
// A record database another program holds at start: what the user is
// told, and how often the program tries it again.
constexpr const char* kDatabaseHeldNotice =
    "记录数据库（mvData.dll）正被其他程序使用，暂时无法打开；软件会自动重试，打开后才能开始接收。";
constexpr std::uintptr_t kDatabaseRetryTimer = 0x4442;
constexpr std::uint32_t kDatabaseRetryMs = 5000;
// How long the end waits for the threads of the last task.
constexpr std::uint32_t kThreadEndWaitMs = 15000;
}  // namespace

Program::Program(Platform& os, shell::ProgramConfig config, shell::TaskThreadFactory factory)
    : os_(os),
      config_(std::move(config)),
      factory_(factory ? std::move(factory) : shell::TaskThreadFactory(StartTaskThreads)) {}

void Program::wireHandlers() {
  shell::Form& form = main_->form();
  auto plan = [this](shell::Control&) { task_->ActPlanExecute(); };
  for (const char* name : {"BtnPlan", "ActPlan"})
    if (shell::Control* c = form.find(name)) c->setHandler(shell::ControlEvent::Click, plan);
  for (const char* box : {"CkStart", "ckEnd", "ckFail", "ckEnableExt", "ckBlockQQ", "ckBlockNick"})
    if (shell::Control* c = form.find(box))
      c->setHandler(shell::ControlEvent::Click,
                    [this](shell::Control& sender) { task_->SetCheckEnabled(&sender); });
  if (shell::Control* c = form.find("GlobalFile"))
    c->setHandler(shell::ControlEvent::Change,
                  [](shell::Control& sender) { sender.setText(core::GlobalFileChange(sender.text())); });
  if (shell::Control* c = form.find("ShowLog"))
    c->setHandler(shell::ControlEvent::Click, [this](shell::Control&) { main_->ShowLogExecute(); });
}

Program::~Program() = default;

int Program::RoundHalfEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

bool Program::secondInstance() {
  mutex_ = os_.system().createNamedMutex(kInstanceMutexName);
  if (!mutex_ || mutex_->wait(0) != wait::kTimeout) return false;
  const Hwnd first = os_.windows().findWindow(std::string(shell::kMainWindowClass), std::nullopt);
  if (first) os_.windows().postMessage(first, core::WM_APPMSG, core::AM_SHOWMAIN, 0);
  return true;
}

int Program::Run() {
  rt_ = std::make_unique<core::Runtime>(os_);
  os_.system().enablePrivilege("SeDebugPrivilege");
  if (secondInstance()) return 0;
  if (!start()) return 1;
  if (onReady) onReady(this);
  runMessageLoop();
  if (onReady) onReady(nullptr);
  popup_.reset();
  popupWindow_.reset();
  const bool updating = online_ && online_->updater().running();
  if (!settleEnd() || updating) {
    // A task thread is still inside a step, or the update task still asks
    // or downloads: what they use must outlive them, and the process ends
    // right after this anyway.
    (void)online_.release();
    (void)browser_.release();
    (void)updateHost_.release();
    (void)task_.release();
    (void)main_.release();
    (void)rt_.release();
    return 0;
  }
  task_.reset();
  main_.reset();
  return 0;
}

bool Program::start() {
  try {
    main_ = std::make_unique<shell::TFetchora>(*rt_, config_);
    task_ = std::make_unique<shell::TaskControl>(*main_, factory_);
    task_->setStartCheck([this] { return mayStartTask(); });
    main_->createWindow();
    if (onWindowCreated) onWindowCreated(*main_);
    main_->setCloseQuery([this] { return FormCloseQuery(); });
    main_->sessionHandlers().end = [this] { settleEnd(); };
    wireHandlers();
    FormCreate();
    return true;
  } catch (const store::ProgramEndRequested&) {
    // The database's own box has been shown.
  } catch (const std::exception& e) {
    os_.dialogs().messageBox(0, kStartFailed + config_.store.supportQQ + "\r\n\r\n" + e.what(), "错误",
                             mb::kOk | mb::kIconError);
  }
  if (task_ && task_->running()) settleEnd();
  main_.reset();
  return false;
}

// An error that a handler lets through is shown and the program goes on;
// it must not end the program while the task threads still work.
void Program::runMessageLoop() {
  Msg m;
  IThreads& threads = os_.threads();
  for (;;) {
    try {
      if (!threads.getMessage(m)) return;
      threads.dispatchMessage(m);
    } catch (const store::ProgramEndRequested&) {
      throw;
    } catch (const std::exception& e) {
      os_.dialogs().messageBox(main_ ? main_->handle() : 0, e.what(), "错误", mb::kOk | mb::kIconError);
    }
  }
}

void Program::FormCreate() {
  core::Runtime& rt = *rt_;
  shell::TFetchora& w = *main_;
  os_.tray().add(w.handle(), shell::TFetchora::kTrayMessage, "Morvane软件 -Fetchora", 1);
  w.balloon("【Morvane软件】提示",
            "软件运行或打开后，会在此区域创建图标，如需要打开，请在软件图标上面”双击“左键，即可打开软件。");
  os_.accessibility().coInitialize();
  // The program's folder and name come first: the hook library is loaded
  // from there.
  const std::string image = os_.system().ownImagePath();
  const std::size_t slash = image.find_last_of('\\');
  rt.GCF.AppPath = slash == std::string::npos ? std::string() : image.substr(0, slash + 1);
  rt.GCF.AppExe = core::ExtractFileName(image);
  loadHookLibrary();
  const int dpi = GetScreenDpi(os_);
  shell::Control& root = w.form().root();
  shell::Bounds b = root.bounds();
  b.Height = RoundHalfEven(dpi * 300.0 / 96.0) + 120;
  b.Width = RoundHalfEven(dpi * 530.0 / 96.0) + 120;
  root.setBounds(b);
  {
    online::RandomSource random(os_.clock().tickCount());
    os_.windows().setTimer(w.handle(), shell::TFetchora::kPopTimeTimer, online::FirstPopInterval(random));
  }
  const std::string title = std::string("Fetchora v") + online::kVersionText;
  root.setCaption(title);
  os_.windows().setWindowText(w.handle(), title);
  rt.GCF.AppTitle = title;
  if (shell::Control* about = w.form().find("AboutVer"))
    about->setCaption(core::ReplaceAll(about->caption(), "%s", online::kVersionText));
  rt.GCF.AppData = os_.system().environment("APPDATA").value_or("") + "\\Morvane\\";
  if (!os_.files().directoryExists(rt.GCF.AppData)) os_.files().forceDirectories(rt.GCF.AppData);
  store_ = std::make_unique<core::SettingsStore>(os_.files(), os_.system(), rt.GCF.AppData);
  shell::SettingsHooks hooks;
  hooks.setCheckEnabled = [this] { task_->SetCheckEnabled(nullptr); };
  hooks.autoRunClick = unattended::AttachUnattended(
      w, *task_, {[this] { saveAtSessionEnd(); }, [this] { return FormCloseQuery(true); }});
  hooks.notice = [this](const std::string& text) {
    core::AddLog(*rt_, "SetGetConfig:" + text, 3);
    main_->balloon("【Morvane软件】提示", text);
  };
  settings_ = std::make_unique<shell::FormSettings>(w.form(), *store_, shell::SettingsPlatform::of(os_),
                                                    rt.GCF, hooks);
  settings_->setOwnerWindow(w.handle());
  waitForSettingsFile();
  settings_->SetGetConfig(false);
  tellUnreadSettings();
  // The window shows before the database opens: a database another
  // program holds is waited for with the window in view.
  if (shell::Control* log = w.form().find("EdtLog")) log->setVisible(false);
  if (shell::Control* pages = w.form().find("CtrlPage")) pages->setItemIndex(0);
  os_.windows().moveWindow(w.handle(), Rect{0, 0, b.Width, b.Height});
  os_.windows().showWindow(w.handle(), sw::kShow);
  w.createRecordStore();
  openRecordDatabase();
  // Before any task: a message an earlier copy left half-typed goes first.
  replies::TakeOverLeftTyping(rt);
  startOnline();
  if (w.form().control("ckAutoStart").checked()) {
    if (w.records().isOpen())
      task_->ActPlanExecute();
    else
      autoStartPending_ = true;
  }
  // The settings tab shows its hint only while a task runs (task control
  // switches it); the other two tabs take its text and its switch.
  shell::Control* settingsTab = w.form().find("TabSoftSetting");
  if (settingsTab && !task_->running()) settingsTab->setShowHint(false);
  for (const char* tab : {"TabMsg", "TabLimitRev"}) {
    if (shell::Control* t = w.form().find(tab)) {
      t->setHint(kTabHint);
      if (settingsTab) t->setShowHint(settingsTab->showHint());
    }
  }
}

// A backup or sync tool at logon may hold Setting.ini for a moment: the
// load waits for it a while rather than run the session on built-in values.
void Program::waitForSettingsFile() {
  IClock& clock = os_.clock();
  const std::uint32_t start = clock.tickCount();
  while (!store_->settingsReadable() && clock.tickCount() - start < kSettingsWaitMs) {
    clock.sleep(kSettingsRetryPauseMs);
    if (store_->retrySettingsRead()) return;
  }
}

// Files that stayed unreadable: the user learns it once, at this start.
// Their built-in values stand in, and none of the files is written over.
void Program::tellUnreadSettings() {
  std::string names;
  if (!store_->settingsReadable()) names = core::kSettingsFileName;
  for (const std::string& editor : store_->unreadableEditors())
    names += (names.empty() ? "" : "、") + editor + core::kEditorFileExtension;
  if (names.empty()) return;
  core::AddLog(*rt_, "SetGetConfig:Unreadable:" + names, 3);
  main_->balloon(
      "【Morvane软件】提示",
      "设置文件“" + names + "”正被其他程序占用，无法读取，本次使用默认设置；该文件保持原样，不会被覆盖。");
}

void Program::openRecordDatabase() {
  core::Runtime& rt = *rt_;
  store::RecordStore& records = main_->records();
  records.setLogHandler([&rt](const std::string& line) { core::AddLog(rt, line, 2); });
  // A database another program holds is not waited for here: the window
  // is in view and says so, and the tries go on from a timer.
  records.setHeldWait(0);
  try {
    records.OpenDatabase(false);
  } catch (const store::DatabaseHeld&) {
    main_->balloon("【Morvane软件】提示", kDatabaseHeldNotice);
    main_->setTimerHandler(kDatabaseRetryTimer, [this] { retryRecordDatabase(); });
    os_.windows().setTimer(main_->handle(), kDatabaseRetryTimer, kDatabaseRetryMs);
    return;
  }
  // The user learns once, at the start that moved the file, where the old
  // records went.
  if (const auto& moved = records.discardedTo())
    main_->balloon("【Morvane软件】提示", "原记录数据库无法读取，已另存为“" + core::ExtractFileName(*moved) +
                                              "”，现使用新的空数据库。");
}

void Program::loadHookLibrary() {
  libraryMismatch_ = online::LibraryMismatch(os_.files(), rt_->GCF.AppPath, online::OwnFileVersion());
  if (libraryMismatch_.empty()) {
    main_->hook().LoadDll();
    return;
  }
  core::AddLog(*rt_, "Start: " + libraryMismatch_, 2);
  main_->balloon("【Morvane软件】提示", kLibraryMismatchText);
}

bool Program::mayStartTask() {
  if (libraryMismatch_.empty()) return true;
  os_.dialogs().messageBox(main_->handle(), kLibraryMismatchText, shell::kAppTitle,
                           mb::kOk | mb::kIconWarning);
  return false;
}

// Another program still holds the database: it is tried again now and
// then, briefly each time, and the pending auto-start follows the open.
void Program::retryRecordDatabase() {
  store::RecordStore& records = main_->records();
  os_.windows().killTimer(main_->handle(), kDatabaseRetryTimer);
  try {
    records.OpenDatabase(false);
  } catch (const store::DatabaseHeld&) {
    os_.windows().setTimer(main_->handle(), kDatabaseRetryTimer, kDatabaseRetryMs);
    return;
  } catch (const store::ProgramEndRequested&) {
    // The error box has been shown: the program ends.
    os_.threads().postQuitMessage(1);
    return;
  }
  main_->balloon("【Morvane软件】提示", "记录数据库已打开，可以开始接收。");
  if (std::exchange(autoStartPending_, false) && !task_->running()) task_->ActPlanExecute();
}

void Program::wireUpdateHost() {
  updateHost_ = std::make_unique<online::FunctionUpdateHost>();
  // The update task may outlive this object (see Run): the calls hold the
  // main window and the platform, not the program.
  shell::TFetchora* main = main_.get();
  Platform& os = os_;
  updateHost_->window = [main] { return main->handle(); };
  updateHost_->hide = [main, &os] {
    main->runOnUi([main, &os] {
      main->setTrayEnabled(false);
      os.windows().showWindow(main->handle(), sw::kHide);
    });
  };
  updateHost_->show = [main, &os] {
    main->runOnUi([main, &os] {
      os.windows().showWindow(main->handle(), sw::kShow);
      main->setTrayEnabled(true);
    });
  };
  // The new program is about to start: it must find the single-instance
  // mutex free, whenever this one gets to its end.
  updateHost_->release = [this] { mutex_.reset(); };
  // The new program is running: this one ends at once, as it stands.
  updateHost_->restart = [&os] { os.system().exitProcess(0); };
  // The update's boxes belong to the UI thread, like every window of the
  // program; the update waits for the answer (none once the window is gone).
  updateHost_->box = [main, &os](const std::string& text, std::uint32_t flags) {
    struct Answer {
      std::unique_ptr<IEvent> done;
      int value = mb::kIdCancel;
    };
    auto answer = std::make_shared<Answer>();
    answer->done = os.threads().createEvent(true, false);
    main->runOnUi([main, &os, answer, text, flags] {
      answer->value = os.dialogs().messageBox(main->handle(), text, online::kUpdateCaption, flags);
      answer->done->set();
    });
    while (answer->done->wait(1000) != wait::kObject0)
      if (!os.windows().isWindow(main->handle())) return static_cast<int>(mb::kIdCancel);
    return answer->value;
  };
  updateHost_->notice = [main, &os](const std::string& text, std::uint32_t flags) {
    main->runOnUi([main, &os, text, flags] {
      os.dialogs().messageBox(main->handle(), text, online::kUpdateCaption, flags);
    });
  };
}

void Program::startOnline() {
  shell::TFetchora& w = *main_;
  const online::OnlineSettings settings = online::LoadOnlineSettings(*store_);
  wireUpdateHost();
  browser_ = std::make_unique<online::FetchingBannerBrowser>(
      os_, w.handle(), shell::TFetchora::kBannerLoadedMessage, settings.BannerTimeoutMs);
  std::shared_ptr<online::ISignatureVerifier> verifier =
      makeVerifier ? makeVerifier(settings.TrustedPublisher) : nullptr;
  online::IBannerBrowser* wrapped = wrapBannerBrowser ? wrapBannerBrowser(*browser_) : nullptr;
  online_ = std::make_unique<online::OnlineServices>(*rt_, settings, *updateHost_,
                                                     wrapped ? *wrapped : *browser_, std::move(verifier));
  w.setMessageHandler(shell::TFetchora::kBannerLoadedMessage, [this] {
    if (browser_->takeLoaded()) online_->banner().MvWebBrowserDocumentComplete();
  });
  w.setTimerHandler(shell::TFetchora::kPopTimeTimer, [this] { PopTimeTimer(); });
  if (onBannerCreated) onBannerCreated(w, *browser_);
  online_->banner().start();
}

void Program::PopTimeTimer() {
  os_.windows().setTimer(main_->handle(), shell::TFetchora::kPopTimeTimer, online_->nextPopInterval());
  ShowNewsPopup();
}

void Program::ShowNewsPopup() {
  // The new pop-up replaces the one before.
  popup_.reset();
  popupWindow_ = makePopupWindow ? makePopupWindow(*main_) : nullptr;
  if (!popupWindow_) popupWindow_ = std::make_unique<online::HeadlessPopupWindow>(os_);
  popup_ = online_->createPopup(*popupWindow_);
  popupWindow_->attach(*popup_);
  // The slide-in, as the pop-up's first timer tick; a later pop-up that
  // replaced this one in the meantime slides in on its own tick.
  const std::uint64_t serial = ++popupSerial_;
  main_->runOnUi([serial, this] {
    if (serial == popupSerial_ && popup_) popup_->Timer1Timer();
  });
}

bool Program::ask(const std::string& text) {
  return os_.dialogs().messageBox(main_->handle(), text, shell::kAppTitle, mb::kYesNo | mb::kIconWarning) !=
         mb::kIdNo;
}

void Program::saveAtSessionEnd() {
  if (auto failure = settings_->SaveAtSessionEnd()) core::AddLog(*rt_, "SetGetConfig:" + *failure, 3);
}

bool Program::FormCloseQuery(bool sessionEnd) {
  // A settings file that cannot be written keeps the program open: the
  // user has seen the error and nothing is lost. The end of the Windows
  // session is never held up for it: the file stays as it was.
  if (sessionEnd) {
    saveAtSessionEnd();
  } else if (!settings_->SetGetConfig(true)) {
    return false;
  }
  if (!main_->exitMarked()) {
    if (task_->running()) {
      if (!ask("正在自动接收文件，确定要关闭软件？")) {
        main_->MinimizeToTrayClick();
        return false;
      }
    } else if (!ask("确定要关闭软件？点“否”启动自动接收并最小化！")) {
      task_->ActPlanExecute();
      main_->MinimizeToTrayClick();
      return false;
    }
  } else if (!ask("-----------确定要关闭软件?-----------")) {
    return false;
  }
  if (task_->running()) task_->ActPlanExecute();
  return true;
}

bool Program::settleEnd() {
  if (settled_) return *settled_;
  if (task_->running()) task_->ActPlanExecute();
  settled_ = waitForTaskThreads();
  if (*settled_) {
    try {
      main_->records().close();
    } catch (const std::exception&) {
    }
  }
  return *settled_;
}

bool Program::waitForTaskThreads() {
  IClock& clock = os_.clock();
  const std::uint32_t start = clock.tickCount();
  bool allEnded = true;
  for (const shell::TaskThreads& t : task_->allThreads()) {
    for (const auto& th : {t.worker, t.watcher}) {
      while (th && !th->finished() && clock.tickCount() - start < kThreadEndWaitMs) clock.sleep(50);
      if (th && !th->finished()) allEnded = false;
    }
  }
  return allEnded;
}

}  // namespace fetchora::app
