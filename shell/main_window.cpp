/*
 * Owns the form, the platform windows and the record store, and turns window messages into calls.
 * onMessage() is the hub: it serves intake, the log, notices, the tray and the session end itself,
 * and looks other timers and messages up in the handler maps. Calls from other threads enter
 * through runOnUi() and run when their message arrives. createWindow() must come before
 * createRecordStore(), and closing_ is shared by the close and session-end paths so that the
 * program is wound up once.
 */
#include "shell/main_window.h"

#include "shell/control_table.h"
#include "shell/message_editors.h"
#include "shell/storage_folder.h"

namespace fetchora::shell {

using namespace platform;

namespace {
constexpr std::uint32_t kWmRButtonDown = 0x0204;
}

TFetchora::TFetchora(core::Runtime& rt, ProgramConfig config)
    : rt_(rt),
      config_(std::move(config)),
      form_(std::make_unique<Form>(MainFormControls())),
      intake_(rt, *this),
      hook_(rt) {
  attachOwnHandlers();
}

// The handlers of the shell's own controls.
void TFetchora::attachOwnHandlers() {
  AttachMessageEditors(*form_);
  if (Control* path = form_->find("GlobalPath")) {
    // Both handlers read hwnd_ when they run; at this point the window has not been created and
    // the handle is still 0.
    path->setHandler(ControlEvent::Click,
                     [this](Control& sender) { GlobalPathButtonClick(rt_.os, hwnd_, sender); });
    path->setHandler(ControlEvent::DblClick,
                     [this](Control& sender) { GlobalPathDblClick(rt_.os, hwnd_, sender); });
  }
}

store::RecordStore& TFetchora::records() {
  if (!records_) throw std::logic_error("the record database has not been created yet");
  return *records_;
}

void TFetchora::createRecordStore() {
  // A second call keeps the existing store and views, so pointers handed out by recordsView() and
  // recordsPanel() stay valid.
  if (records_) return;
  records_ = std::make_unique<store::RecordStore>(rt_.os, rt_.GCF.AppData, config_.store);
  // The panel copies hwnd_, so a window created later would not reach it.
  recordsPanel_ = std::make_unique<FormRecordsPanel>(*form_, hwnd_);
  recordsView_ = std::make_unique<store::RecordsView>(rt_.os, *records_, *recordsPanel_);
  records_->setRefreshHandler([this] { recordsView_->ActRefreshExecute(); });
  refresh_ = [this] { recordsView_->ActRefreshExecute(); };
  recordsMenu_ = [this](const std::string& item) {
    if (item == "clear") recordsView_->BtnClearDBClick();
    if (item == "export") recordsView_->BtnExportGridClick(exportWindow_);
  };
}

TFetchora::~TFetchora() {
  // The runtime is only referenced here and outlives this object. It must let go of the log panes
  // and the window handle before both disappear.
  rt_.log.detach();
  rt_.log.setNotifyWindow(0);
  rt_.notices.setNotifyWindow(0);
  // The owned main window goes first, then the application window that owns it.
  if (hwnd_) rt_.os.windows().destroyWindow(hwnd_);
  if (appHwnd_) rt_.os.windows().destroyWindow(appHwnd_);
}

void TFetchora::createWindow() {
  WindowSpec app;
  app.className = kApplicationWindowClass;
  app.title = kAppTitle;
  app.visible = false;
  appHwnd_ = rt_.os.windows().createWindow(app, &appProc_);
  WindowSpec setup;
  setup.owner = appHwnd_;
  setup.className = kMainWindowClass;
  setup.title = form_->root().caption();
  const Bounds& b = form_->root().bounds();
  // Bounds hold a size, Rect holds edges: Left 100 with Width 400 gives a right edge of 500.
  setup.rect = Rect{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
  setup.visible = false;
  hwnd_ = rt_.os.windows().createWindow(setup, this);
  rt_.log.setNotifyWindow(hwnd_);
  rt_.notices.setNotifyWindow(hwnd_);
}

std::int64_t TFetchora::ApplicationProc::onMessage(Hwnd, std::uint32_t message, std::uint64_t, std::int64_t) {
  if (message == wm::kClose) main.requestClose();
  // The main window answers for the program when the session ends.
  return message == wm::kQueryEndSession ? 1 : 0;
}

void TFetchora::setTimerHandler(std::uintptr_t id, std::function<void()> handler) {
  timers_[id] = std::move(handler);
}

void TFetchora::setMessageHandler(std::uint32_t message, std::function<void()> handler) {
  messages_[message] = std::move(handler);
}

// The message is only a wake-up and carries no data; the call itself waits in queue_. It must be
// queued before the post, or the UI thread could find the queue empty and leave the call lying
// there.
void TFetchora::runOnUi(std::function<void()> call) {
  {
    std::lock_guard lk(queueMutex_);
    queue_.push_back(std::move(call));
  }
  rt_.os.windows().postMessage(hwnd_, kRunOnUiMessage, 0, 0);
}

// Drains the whole queue on one message, so the messages of calls already run find nothing and
// return. Each call runs after the lock is released; a call may therefore use runOnUi() itself
// without a deadlock, and its addition is served by the same loop.
void TFetchora::runQueued() {
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lk(queueMutex_);
      if (queue_.empty()) return;
      call = std::move(queue_.front());
      queue_.pop_front();
    }
    call();
  }
}

// Posted rather than called directly: the caller gets control back before onClose() decides.
void TFetchora::requestClose() {
  rt_.os.windows().postMessage(hwnd_, wm::kClose, 0, 0);
}

std::int64_t TFetchora::onMessage(Hwnd, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
  switch (message) {
    case core::WM_APPMSG:
      // Only the low 16 bits of wParam and the low 32 bits of lParam are passed on: a wParam of
      // 0x12345 arrives as 0x2345.
      intake_.ApplicationMsg(core::TFormMsg{message, static_cast<std::uint16_t>(wParam & 0xFFFF),
                                            static_cast<std::int32_t>(lParam)});
      return 0;
    case wm::kTimer: {
      if (wParam == kListenFileTimer) {
        if (intake_.listening()) intake_.ListenFileTimer();
        return 0;
      }
      auto it = timers_.find(static_cast<std::uintptr_t>(wParam));
      // A timer without a handler, or with an empty one, is ignored.
      if (it != timers_.end() && it->second) it->second();
      return 0;
    }
    case core::DiagnosticsLog::kFlushMessage:
      rt_.log.flushPending();
      return 0;
    case core::UserNotices::kNoticeMessage:
      for (const std::string& text : rt_.notices.take()) balloon(rt_.GCF.AppTitle, text);
      return 0;
    case kRunOnUiMessage:
      runQueued();
      return 0;
    case kTrayMessage:
      if (!trayEnabled_) return 0;
      if (lParam == wm::kLButtonDown) ShowHidleExecute();
      if (lParam == kWmRButtonDown) rt_.os.windows().setForegroundWindow(hwnd_);
      return 0;
    case wm::kClose:
      onClose();
      return 0;
    case wm::kQueryEndSession:
      return onQueryEndSession() ? 1 : 0;
    case wm::kEndSession:
      onEndSession(wParam != 0);
      return 0;
    case wm::kDestroy:
      rt_.os.threads().postQuitMessage(0);
      return 0;
    default: {
      auto it = messages_.find(message);
      if (it != messages_.end() && it->second) it->second();
      return 0;
    }
  }
}

// A refusal leaves closing_ false, so the next request asks again. Once allowed, further requests
// return true without asking or posting another quit. The window itself is destroyed later, by the
// destructor.
bool TFetchora::onClose() {
  if (closing_) return true;
  const bool allowed = closeQuery_ ? closeQuery_() : true;
  if (!allowed) return false;
  closing_ = true;
  rt_.os.threads().postQuitMessage(0);
  return true;
}

// An allowed end of the session does not end the program yet: another
// program may still refuse it, and then this one goes on running.
bool TFetchora::onQueryEndSession() {
  if (closing_) return true;
  if (session_.query) return session_.query();
  return closeQuery_ ? closeQuery_() : true;
}

void TFetchora::onEndSession(bool ending) {
  if (!ending) {
    if (session_.calledOff) session_.calledOff();
    return;
  }
  if (closing_) return;
  // Set before end() runs, so that a close request handled meanwhile neither asks the user nor
  // posts a second quit.
  closing_ = true;
  if (session_.end) session_.end();
  rt_.os.threads().postQuitMessage(0);
}

ThreadId TFetchora::workerThreadId() {
  return workerThread_ ? workerThread_() : 0;
}

std::string TFetchora::listenIntervalText() {
  Control* c = form_->find("EdtCkFileTime");
  return c ? c->text() : std::string();
}

void TFetchora::refreshRecords() {
  if (!refresh_) return;
  try {
    // Only StoreError is absorbed here; other exceptions reach the caller.
    refresh_();
  } catch (const store::StoreError& e) {
    // The database is held by another program for a moment: the view stays
    // as it was until the next refresh.
    core::AddLog(rt_, std::string("AppMsg:Refresh Error:") + e.what(), 2);
  }
}

bool TFetchora::visible() {
  return rt_.os.windows().isVisible(hwnd_);
}

void TFetchora::restoreMainWindow() {
  IWindows& w = rt_.os.windows();
  if (w.isIconic(hwnd_)) w.showWindow(hwnd_, sw::kRestore);
  w.showWindow(hwnd_, sw::kShow);
}

void TFetchora::balloon(const std::string& title, const std::string& text) {
  rt_.os.tray().balloon(title, text, 10);
}

void TFetchora::ShowLogExecute() {
  auto code = rt_.os.dialogs().inputBox("Key", "Word:", "");
  if (!code || *code != config_.accessCode) return;
  try {
    // Opening the log again while it is open keeps the form and the lines it has collected.
    if (!logForm_) {
      logForm_ = std::make_unique<TLogForm>();
      rt_.log.attach(logForm_.get());
    }
  } catch (const std::exception&) {
  }
}

void TFetchora::closeLogForm() {
  // The log holds a plain pointer to the form, so it is detached before the form is deleted.
  rt_.log.detach();
  logForm_.reset();
}

void TFetchora::MinimizeToTrayClick() {
  balloon(
      "Fetchora",
      "软件已经最小化，如要打开软件，在右下角区域找到“Morvane软件”样式图标，在上面点击后即可打开软件界面。");
  rt_.os.windows().showWindow(hwnd_, sw::kHide);
}

// The tray menu's commands do nothing while the tray icon is disabled (an
// update hid the window and replaces the program's files).
void TFetchora::ShowHidleExecute() {
  if (!trayEnabled_) return;
  if (visible()) {
    MinimizeToTrayClick();
    return;
  }
  restoreMainWindow();
  rt_.os.windows().setForegroundWindow(hwnd_);
}

void TFetchora::ExitMenuClick() {
  if (!trayEnabled_) return;
  // The mark is set before the close is posted, so exitMarked() is already true when the close
  // query runs.
  form_->root().setHint("Exit");
  requestClose();
}

}  // namespace fetchora::shell
