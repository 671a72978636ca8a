/*
 * Runs one chat window on the thread that pumps its messages. open() makes the window and routes
 * its messages to onMessage(), which gathers typed characters in input_ and turns a press and
 * release on the same spot into click(). A click that needs a dialog posts a message, and that
 * message runs the dialog unless holdDialog() keeps it back during typing. dialogBusy_ is set at
 * that post and lasts until dialogEnded(); a click on an action made meanwhile waits in deferred_.
 */
#include "fakeqq/chat_window.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>

#include "fakeqq/acc_server.h"
#include "fakeqq/geometry.h"
#include "platform/win32/acc_guids.h"
#include "platform/win32/utf.h"

namespace fakeqq {

namespace {

using fetchora::win32::toWide;

constexpr const wchar_t* kClassName = L"TXGuiFoundation";
constexpr UINT kOpenOfferDialog = WM_APP + 1;
constexpr UINT kOpenSaveAllDialog = WM_APP + 2;
constexpr WPARAM kKeyS = 0x53;

// QQ reads the modifiers from the keyboard state of the whole desktop.
bool keyDown(int vk) {
  // The top bit of the returned SHORT means the key is down now, so a held key gives a negative
  // value.
  return GetAsyncKeyState(vk) < 0;
}

}  // namespace

void registerChatClass() {
  // A second registration fails harmlessly.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // open() swaps in windowProc later, so messages sent during creation touch no ChatWindow.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

ChatWindow::ChatWindow(Journal& journal, ChatSetup setup, UnfinishedTargets& unfinished, TypingWatch& typing,
                       KillPoints& kills)
    : journal_(journal), setup_(std::move(setup)), unfinished_(unfinished), typing_(typing), kills_(kills) {}

ChatWindow::~ChatWindow() {
  if (hwnd_) {
    // With the pointer cleared first, the messages DestroyWindow sends go to DefWindowProcW and
    // not into an object being destroyed. No "closed" is logged on this path.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void ChatWindow::open() {
  registerChatClass();
  const RECT& r = setup_.rect;
  hwnd_ = CreateWindowExW(WS_EX_APPWINDOW, kClassName, setup_.title.c_str(),
                          WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  if (!hwnd_) return;
  // The pointer goes in before the procedure, so windowProc finds its object from its first
  // message on.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChatWindow::windowProc));
  if (setup_.boxReadable)
    inputMirror_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 10, 10,
                                   hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  journal_.event(setup_.id, L"open " + std::to_wstring(reinterpret_cast<UINT_PTR>(hwnd_)));
}

void ChatWindow::offer(QqOffer o) {
  o.id = nextOfferId_++;
  journal_.event(setup_.id, L"offer " + toWide(o.setup.name));
  offers_.push_back(std::move(o));
  if (!panelOpen_ && hwnd_) {
    // The transfer panel opens at the window's right side: the window grows wider.
    RECT r{};
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + fetchora::sim::kTransferPanelWidth,
                 r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  panelOpen_ = true;
  refresh();
}

void ChatWindow::resume(QqOffer o) {
  o.state = QqOffer::State::Resume;
  // The key is account, bar, file name, such as "123|a.zip". A found target moves into the offer
  // and leaves the map, so it serves one resumed offer.
  const auto it = unfinished_.find(setup_.account + L"|" + toWide(o.setup.name));
  if (it != unfinished_.end()) {
    o.target = it->second;
    unfinished_.erase(it);
  }
  offer(std::move(o));
}

LRESULT CALLBACK ChatWindow::windowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ChatWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, message, wParam, lParam);
  return self->onMessage(message, wParam, lParam);
}

LRESULT ChatWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_GETOBJECT:
      // OBJID_CLIENT is negative, and lParam may arrive without sign extension on 64 bits, so only
      // the low 32 bits are compared.
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (!treeAsked_) journal_.event(setup_.id, L"tree asked");
        treeAsked_ = true;
        RECT w{};
        GetWindowRect(hwnd_, &w);
        IAccessible* acc = serveAccTree(tree(), {w.left, w.top});
        const LRESULT r = LresultFromObject(fetchora::win32::kIidAccessible, wParam, acc);
        // LresultFromObject keeps its own reference for the caller, so ours is given up here.
        acc->Release();
        return r;
      }
      break;
    case WM_LBUTTONDOWN:
      pressed_ = hitAt(p);
      return 0;
    case WM_LBUTTONUP: {
      const Hit hit = hitAt(p);
      // Two misses compare equal too, so a press and release off the actions still reaches click()
      // and is journaled.
      if (pressed_ && *pressed_ == hit) click(hit);
      pressed_.reset();
      return 0;
    }
    case WM_IME_CHAR:
      input_ += static_cast<wchar_t>(wParam);
      typing_.noteKey(!input_.empty());
      inputChanged();
      // Tested last, so that input_, typing_ and the mirror all have the character before
      // holdHere() blocks this thread.
      if (kills_.typedFar(setup_.id, input_)) kills_.holdHere();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      onKeyDown(wParam);
      // Comes after onKeyDown(), so a send that emptied the box is reported as an empty box.
      typing_.noteKey(!input_.empty());
      if (message == WM_KEYDOWN) return 0;
      break;
    case WM_SYSCOMMAND:
      if (onSysCommand(wParam)) return 0;
      break;
    case WM_CLOSE:
      closing();
      DestroyWindow(hwnd_);
      return 0;
    case WM_TIMER:
      if (wParam == kDialogWaitTimer) {
        releaseHeldDialogs();
        return 0;
      }
      // The timer id carries the offer: 1003 is offer 3. Offer ids start at 1, so 1000 itself is
      // no transfer. Killing the timer first stops it from repeating.
      if (wParam > kTransferTimer) {
        KillTimer(hwnd_, wParam);
        finishTransfer(static_cast<int>(wParam - kTransferTimer));
        return 0;
      }
      break;
    case kOpenOfferDialog:
      // A held message is posted again later and meets this same test, so typing that has resumed
      // holds it once more.
      if (!holdDialog(message, wParam)) runOfferDialog(static_cast<int>(wParam));
      return 0;
    case kOpenSaveAllDialog:
      if (!holdDialog(message, wParam)) runSaveAllDialog();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      // From here on refresh() does nothing and the destructor finds no window to destroy.
      hwnd_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool ChatWindow::onSysCommand(WPARAM command) {
  // Windows uses the low four bits of the command internally, so they are masked off before
  // comparing.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      journal_.event(setup_.id, L"minimised");
      ShowWindow(hwnd_, SW_MINIMIZE);
      return true;
    case SC_CLOSE:
      // DefWindowProcW would turn this command into WM_CLOSE; ending it here logs "closed" once.
      closing();
      DestroyWindow(hwnd_);
      return true;
    default:
      return false;
  }
}

void ChatWindow::onKeyDown(WPARAM vk) {
  if (vk == VK_RETURN) {
    // Shift+Enter breaks the line; Enter alone sends (QQ's default).
    if (keyDown(VK_SHIFT))
      input_ += L"\r\n";
    else
      send();
    inputChanged();
  } else if (vk == kKeyS && keyDown(VK_MENU)) {
    send();
    inputChanged();
  }
}

void ChatWindow::send() {
  // QQ sends no empty message.
  if (input_.empty()) return;
  journal_.sent(setup_.id, input_);
  sent_.push_back(input_);
  input_.clear();
}

// --- offers -----------------------------------------------------------------

ChatLayout ChatWindow::layout() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return fetchora::sim::layoutChat(r.right - r.left, r.bottom - r.top, offers_);
}

// The layout is worked out afresh from the window's present size and offers. Mouse points count
// from the client area's corner, which in this frameless popup is also the window's corner.
ChatWindow::Hit ChatWindow::hitAt(POINT p) const {
  const ChatLayout l = layout();
  const fetchora::platform::Point at = fromPOINT(p);
  if (l.saveAll && l.saveAll->contains(at)) return {Hit::Kind::SaveAll, 0, {}};
  for (const OfferSlot& s : l.slots)
    if (s.action.contains(at)) return {Hit::Kind::Action, s.offerId, s.actionName};
  return {};
}

// The pointer goes into offers_, so adding or erasing an offer makes it invalid. An unknown id
// gives null.
QqOffer* ChatWindow::find(int offerId) {
  const auto it =
      std::find_if(offers_.begin(), offers_.end(), [offerId](const QqOffer& o) { return o.id == offerId; });
  return it == offers_.end() ? nullptr : &*it;
}

void ChatWindow::click(const Hit& hit) {
  if (hit.kind == Hit::Kind::None) {
    journal_.event(setup_.id, L"click on no action");
    return;
  }
  if (dialogBusy_) {
    // The window takes the click once its dialog has ended, as a click
    // queued behind a closing dialog is.
    journal_.event(setup_.id, L"click while a dialog is open: deferred");
    // A later click replaces an earlier one, so the last is taken.
    deferred_ = hit;
    return;
  }
  if (hit.kind == Hit::Kind::SaveAll) {
    journal_.event(setup_.id, L"click 全部另存为");
    // Set at the post, before the dialog opens, so a second click in between is deferred too.
    dialogBusy_ = true;
    PostMessageW(hwnd_, kOpenSaveAllDialog, 0, 0);
    return;
  }
  QqOffer* o = find(hit.offerId);
  // A deferred hit may be out of date: if its offer is gone or shows another action by now, the
  // click is dropped.
  if (!o || fetchora::sim::actionNameOf(*o) != hit.action) return;
  journal_.event(setup_.id, L"click " + toWide(hit.action) + L" " + toWide(o->setup.name));
  if (o->state == QqOffer::State::Transferring) {
    // Clicking a running transfer's action cancels it. Its timer goes together with the offer, and
    // o is invalid after the erase.
    KillTimer(hwnd_, kTransferTimer + static_cast<UINT_PTR>(o->id));
    offers_.erase(offers_.begin() + (o - offers_.data()));
    refresh();
    return;
  }
  if (o->state == QqOffer::State::Resume) {
    resumeTransfer(*o);
    return;
  }
  dialogBusy_ = true;
  PostMessageW(hwnd_, kOpenOfferDialog, static_cast<WPARAM>(o->id), 0);
}

bool ChatWindow::holdDialog(UINT message, WPARAM wParam) {
  if (!typing_.typing()) return false;
  // One timer serves the whole queue, so it starts with the first entry and checks about every 50
  // ms.
  if (heldDialogs_.empty()) {
    journal_.event(setup_.id, L"holds its dialog while the program types");
    SetTimer(hwnd_, kDialogWaitTimer, 50, nullptr);
  }
  heldDialogs_.emplace_back(message, wParam);
  return true;
}

void ChatWindow::releaseHeldDialogs() {
  if (typing_.typing()) return;
  KillTimer(hwnd_, kDialogWaitTimer);
  // Posting only queues, so heldDialogs_ does not change during the loop, and the dialogs keep
  // their order.
  for (const auto& [message, wParam] : heldDialogs_) PostMessageW(hwnd_, message, wParam, 0);
  heldDialogs_.clear();
}

void ChatWindow::dialogEnded() {
  // Cleared before click(), which would otherwise defer the same hit again.
  dialogBusy_ = false;
  if (!deferred_) return;
  const Hit hit = *deferred_;
  deferred_.reset();
  click(hit);
}

void ChatWindow::closing() {
  if (!input_.empty()) {
    std::wstring shown;
    // Line breaks are spelled out as \r and \n, so the text stays on one line of the log.
    for (wchar_t c : input_) shown += c == L'\r' ? L"\\r" : c == L'\n' ? L"\\n" : std::wstring(1, c);
    journal_.event(setup_.id, L"box left " + shown);
  }
  journal_.event(setup_.id, L"closed");
}

void ChatWindow::refresh() const {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ChatWindow::inputChanged() {
  if (inputMirror_) SetWindowTextW(inputMirror_, input_.c_str());
  refresh();
}

}  // namespace fakeqq
