/*
 * Plays a list of timed steps against fake client windows. start() creates a message-only window
 * whose timer calls runDue, which hands each due step to run, and run opens, feeds or closes the
 * chats. Steps go strictly in order: one that must wait, for a chat to close, an acknowledgement
 * or a pause in typing, holds back all that follow. The whole thing lives on the thread that
 * called start(), since timer and windows depend on its message loop.
 */
#include "fakeqq/qq_world.h"

#include <shlobj.h>

#include "platform/win32/utf.h"

namespace fakeqq {

namespace {

constexpr const wchar_t* kTickerClass = L"FakeQQScript";
constexpr UINT_PTR kTickTimer = 1;

HWND openExchangeWindow(const std::wstring& account) {
  // Hidden, of the client's own window class, like the rest of its windows.
  const std::wstring title = L"qqexchangewnd_shortcut_prefix_" + account;
  registerChatClass();
  return CreateWindowExW(WS_EX_TOOLWINDOW, L"TXGuiFoundation", title.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// The journal and the kill points are kept as references and must outlive this object.
QqWorld::QqWorld(Journal& journal, KillPoints& kills, std::vector<Step> steps, std::wstring receiveFolder,
                 bool boxReadable)
    : journal_(journal),
      kills_(kills),
      steps_(std::move(steps)),
      receiveFolder_(std::move(receiveFolder)),
      boxReadable_(boxReadable) {}

QqWorld::~QqWorld() {
  // The ticker goes first, so that no timer message reaches runDue while the chats are being torn
  // down.
  if (ticker_) DestroyWindow(ticker_);
  // Emptied by hand because unfinished_ and typing_, which the chats were given, are declared
  // after chats_ and would be destroyed before it.
  chats_.clear();
  for (auto& [account, h] : exchange_) DestroyWindow(h);
}

void QqWorld::start() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &QqWorld::tickerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kTickerClass;
  RegisterClassExW(&wc);
  ticker_ =
      CreateWindowExW(0, kTickerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  // Messages sent during creation arrive before this pointer is set. tickerProc then sees null and
  // leaves them to DefWindowProcW.
  SetWindowLongPtrW(ticker_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  start_ = GetTickCount();
  SetTimer(ticker_, kTickTimer, 20, nullptr);
  // Steps with at=0 run now, before start() returns, unless something holds them back.
  runDue();
}

LRESULT CALLBACK QqWorld::tickerProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<QqWorld*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (message == WM_TIMER && self) {
    self->runDue();
    return 0;
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

void QqWorld::runDue() {
  // Unsigned subtraction stays right when the tick count wraps. The time is taken once, so a step
  // falling due during this pass waits for a later tick.
  const DWORD now = GetTickCount() - start_;
  // A step may open a modal dialog whose loop runs this timer again: each
  // step is taken off the list before it runs.
  while (next_ < steps_.size() && steps_[next_].at <= now && !waiting(steps_[next_]) && !heldByTyping()) {
    // The reference stays valid through a nested runDue, since steps_ does not change after
    // construction.
    const Step& s = steps_[next_++];
    try {
      run(s);
    } catch (const ScriptError& e) {
      // A failed step is logged and not tried again; the script goes on with the next one.
      journal_.event(L"", L"script error: " + fetchora::win32::toWide(e.what()));
    }
  }
}

QqOffer QqWorld::offerOf(const Step& s) const {
  using fetchora::sim::OfferSpec;
  QqOffer o;
  o.setup.name = fetchora::win32::toUtf8(s.text(L"name"));
  o.setup.kind = s.text(L"kind", L"file") == L"folder" ? OfferSpec::Kind::Folder : OfferSpec::Kind::File;
  o.setup.bytes = static_cast<std::uint64_t>(s.count(L"bytes", 1024));
  o.setup.transferMs = static_cast<std::uint32_t>(s.count(L"transfer_ms", 1000));
  o.setup.result = s.text(L"result", L"ok") == L"fail" ? OfferSpec::Result::Fail : OfferSpec::Result::Ok;
  return o;
}

bool QqWorld::waiting(const Step& s) {
  const std::wstring ack = s.text(L"after_ack", L"");
  // With both fields given, the acknowledgement and the closing must both have happened.
  if (!ack.empty() && !journal_.acked(ack)) return true;
  const std::wstring closed = s.text(L"after_closed", L"");
  if (closed.empty()) return false;
  const auto it = chats_.find(closed);
  // A chat that was never opened counts as closed. A closed one keeps its entry in chats_, so its
  // window handle has to be checked.
  return it != chats_.end() && it->second->handle() && IsWindow(it->second->handle());
}

bool QqWorld::heldByTyping() {
  if (!typing_.typing()) return false;
  // The timer asks again every 20 ms; heldStep_ limits this to one line per step. It starts at
  // SIZE_MAX so that step 0 is reported too.
  if (heldStep_ != next_) journal_.event(L"", L"script waits while the program types");
  heldStep_ = next_;
  return true;
}

ChatWindow& QqWorld::chat(const Step& s) {
  const auto it = chats_.find(s.text(L"chat"));
  if (it == chats_.end())
    throw ScriptError("script line " + std::to_string(s.line) + ": no chat " +
                      fetchora::win32::toUtf8(s.text(L"chat")));
  return *it->second;
}

void QqWorld::run(const Step& s) {
  if (s.action == L"qq.start") {
    const std::wstring account = s.text(L"account");
    // A repeated qq.start for an account keeps its existing window.
    if (!exchange_.count(account)) exchange_[account] = openExchangeWindow(account);
    journal_.event(L"", L"qq.start " + account);
  } else if (s.action == L"chat.open") {
    ChatSetup setup{s.text(L"chat"),
                    s.text(L"account"),
                    s.text(L"title"),
                    s.rect(L"rect"),
                    receiveFolder_ + L"\\" + s.text(L"account") + L"\\FileRecv",
                    boxReadable_};
    SHCreateDirectoryExW(nullptr, setup.receiveFolder.c_str(), nullptr);
    auto window = std::make_unique<ChatWindow>(journal_, setup, unfinished_, typing_, kills_);
    window->open();
    // Reusing a chat id destroys the earlier ChatWindow, after the new one has opened.
    chats_[setup.id] = std::move(window);
  } else if (s.action == L"chat.offer") {
    chat(s).offer(offerOf(s));
  } else if (s.action == L"chat.resume") {
    chat(s).resume(offerOf(s));
  } else if (s.action == L"chat.minimise") {
    ShowWindow(chat(s).handle(), SW_MINIMIZE);
  } else if (s.action == L"chat.close") {
    DestroyWindow(chat(s).handle());
  } else if (s.action == L"qq.quit") {
    journal_.event(L"", L"qq.quit");
    // Only posts the quit message: steps already due still run in this pass.
    PostQuitMessage(0);
  } else {
    throw ScriptError("script line " + std::to_string(s.line) + ": unknown action " +
                      fetchora::win32::toUtf8(s.action));
  }
}

}  // namespace fakeqq
