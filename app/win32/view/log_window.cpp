/*
 * Shows four log channels in black rich-edit panes, two to a column, with draggable gaps between
 * them. The constructor builds the window and its panes and then attaches itself to the log, so
 * that appendLine receives the lines, passes them on to the TLogForm object and adds them to the
 * pane on screen. Window messages reach onMessage through windowProc; sizing and dragging both end
 * in layout(), which places the panes from leftWidth_ and upperHeight_. Closing hides the window
 * and drops panes_, while the destructor destroys it.
 */
#include "app/win32/view/log_window.h"

#include <richedit.h>

#include <algorithm>

#include "app/win32/view/view_window_class.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

constexpr const wchar_t* kLogWindowClass = L"TLogForm";
constexpr int kGap = 4;
// Command ids start at 1 because TrackPopupMenu returns 0 when the menu is dismissed.
constexpr UINT kClear = 1;
constexpr UINT kCopy = 2;

// Panes by place: left upper, left lower, right upper, right lower.
constexpr std::array<int, 4> kChannelAt = {3, 0, 1, 2};

}  // namespace

// Msftedit.dll is loaded in the initialiser list because it registers the window class that
// createPanes() asks for.
LogWindow::LogWindow(shell::TFetchora& main, shell::TLogForm& panes, int dpi)
    : main_(main),
      panes_(&panes),
      dpi_(dpi),
      richEdit_(LoadLibraryW(L"Msftedit.dll")),
      leftWidth_(MulDiv(369, dpi, 96)) {
  // Set before the window is created, since layout() reads both heights on any WM_SIZE.
  upperHeight_ = {MulDiv(243, dpi, 96), MulDiv(243, dpi, 96)};
  RegisterViewClass(kLogWindowClass, &LogWindow::windowProc, IDC_ARROW,
                    reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // This is the wanted client area; AdjustWindowRectEx widens it by the frame and caption.
  RECT r{0, 0, MulDiv(878, dpi, 96), MulDiv(488, dpi, 96)};
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  AdjustWindowRectEx(&r, style, FALSE, 0);
  hwnd_ =
      CreateWindowExW(0, kLogWindowClass, L"ViewLog", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                      r.bottom - r.top, toHwnd(main.handle()), nullptr, GetModuleHandleW(nullptr), this);
  placeOverOwner();
  createPanes();
  layout();
  // Attached last, when the panes exist to take the lines.
  main_.runtime().log.attach(this);
}

// Centred over the main window, inside the work area.
void LogWindow::placeOverOwner() {
  RECT own{}, owner{}, area{};
  GetWindowRect(hwnd_, &own);
  GetWindowRect(toHwnd(main_.handle()), &owner);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int w = own.right - own.left, h = own.bottom - own.top;
  // With a work area from 0 to 1920, a width of 900 and an owner from 1500 to 1900, the centred x
  // is 1250 and is pulled back to 1020. The inner max keeps the upper bound from falling below the
  // lower one when the window is wider than the work area.
  const int x =
      std::clamp((owner.left + owner.right - w) / 2, area.left, std::max(area.left, area.right - w));
  const int y = std::clamp((owner.top + owner.bottom - h) / 2, area.top, std::max(area.top, area.bottom - h));
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LogWindow::~LogWindow() {
  // Hands the log back to the TLogForm object, but only while the main window still holds that
  // same one.
  if (panes_ && main_.logForm() == panes_) main_.runtime().log.attach(panes_);
  if (hwnd_) {
    // Cleared first, so the messages DestroyWindow sends go to DefWindowProcW instead of an object
    // being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void LogWindow::show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
}

void LogWindow::createPanes() {
  LOGFONTW lf{};
  // A negative height asks for character height rather than cell height: -12 at 96 dpi, -18 at
  // 144.
  lf.lfHeight = -MulDiv(12, dpi_, 96);
  lf.lfCharSet = GB2312_CHARSET;
  lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
  font_.reset(CreateFontIndirectW(&lf));
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_CHARSET;
  cf.crTextColor = RGB(255, 255, 255);
  cf.yHeight = 12 * 15;  // twips of a 12-pixel font at 96 dpi
  cf.bCharSet = GB2312_CHARSET;
  lstrcpynW(cf.szFaceName, L"Tahoma", LF_FACESIZE);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                      ES_AUTOHSCROLL | ES_NOHIDESEL | ES_DISABLENOSCROLL;
  for (int channel = 0; channel < 4; ++channel) {
    // The 10 by 10 size is a placeholder until layout() runs.
    HWND e = CreateWindowExW(0, MSFTEDIT_CLASS, L"", style, 0, 0, 10, 10, hwnd_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    SendMessageW(e, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0));
    SendMessageW(e, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(e, EM_SETTARGETDEVICE, 0, 1);  // no word wrap
    edits_[channel] = e;
  }
}

void LogWindow::layout() {
  RECT c{};
  GetClientRect(hwnd_, &c);
  const int gap = MulDiv(kGap, dpi_, 96);
  const int columns[2][2] = {{0, leftWidth_}, {leftWidth_ + gap, c.right}};
  for (int col = 0; col < 2; ++col) {
    const int x = columns[col][0], w = columns[col][1] - columns[col][0];
    const int upper = upperHeight_[col];
    // kChannelAt is read as column times two, plus one for the lower pane: the right column's
    // upper pane is kChannelAt[2], channel 1.
    MoveWindow(edits_[kChannelAt[col * 2]], x, 0, w, upper, TRUE);
    MoveWindow(edits_[kChannelAt[col * 2 + 1]], x, upper + gap, w, c.bottom - upper - gap, TRUE);
  }
}

void LogWindow::appendLine(int channel, const std::string& text) {
  // Forwarded before the range check, so the TLogForm object also sees channels that have no pane
  // here.
  if (panes_) panes_->appendLine(channel, text);
  if (channel < 0 || channel > 3) return;
  HWND e = edits_[channel];
  const auto end = static_cast<LPARAM>(GetWindowTextLengthW(e));
  // An empty selection at the end makes EM_REPLACESEL append instead of overwriting text the user
  // has marked.
  SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(end), end);
  // The break goes before the line, and not into an empty pane, so the text has no blank line at
  // either end.
  const std::wstring line = (end ? L"\r\n" : L"") + toWide(text);
  SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

int LogWindow::focusedChannel() {
  HWND focus = GetFocus();
  for (int channel = 0; channel < 4; ++channel)
    if (edits_[channel] == focus) return channel;
  return -1;
}

void LogWindow::copyToClipboard(const std::string& text) {
  const std::wstring wide = toWide(text);
  ClipboardScope clipboard(hwnd_);
  clipboard.empty();
  // CF_UNICODETEXT needs the terminating null, hence the extra character in the byte count.
  clipboard.put(CF_UNICODETEXT, copyToGlobalMemory(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)));
}

void LogWindow::contextMenu() {
  UniqueMenu menu(CreatePopupMenu());
  AppendMenuW(menu.get(), MF_STRING, kClear, L"清空");
  AppendMenuW(menu.get(), MF_STRING, kCopy, L"复制");
  POINT at{};
  GetCursorPos(&at);
  // TPM_RETURNCMD returns the choice here instead of sending WM_COMMAND.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr));
  // The command acts on the pane with the keyboard focus, not on the one under the pointer;
  // without a focused pane nothing happens.
  const int channel = focusedChannel();
  if (channel < 0 || !panes_) return;
  if (chosen == kClear) {
    panes_->N1Click(channel);
    SetWindowTextW(edits_[channel], L"");
  } else if (chosen == kCopy) {
    copyToClipboard(panes_->N2Text(channel));
  }
}

int LogWindow::splitterAt(POINT p) {
  const int gap = MulDiv(kGap, dpi_, 96);
  // The column gap is tested first and spans the full height. At 96 dpi with leftWidth_ 369, x
  // from 369 to 372 gives 1.
  if (p.x >= leftWidth_ && p.x < leftWidth_ + gap) return 1;
  const int col = p.x < leftWidth_ ? 0 : 1;
  if (p.y >= upperHeight_[col] && p.y < upperHeight_[col] + gap) return 2 + col;
  return 0;
}

void LogWindow::drag(POINT p) {
  RECT c{};
  GetClientRect(hwnd_, &c);
  const int margin = MulDiv(30, dpi_, 96);
  if (dragging_ == 1) leftWidth_ = std::clamp<int>(p.x, margin, c.right - margin);
  // Drag codes 2 and 3 select the heights of columns 0 and 1.
  if (dragging_ >= 2) upperHeight_[dragging_ - 2] = std::clamp<int>(p.y, margin, c.bottom - margin);
  layout();
}

LRESULT CALLBACK LogWindow::windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<LogWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    // Stored already here because messages sent during creation use hwnd_ before CreateWindowExW
    // has returned it.
    self->hwnd_ = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<LogWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  try {
    // Exceptions stop here, as they must not unwind through the system code that called the window
    // procedure.
    return self->onMessage(msg, wp, lp);
  } catch (const std::exception&) {
    return 0;
  }
}

LRESULT LogWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The casts to short keep the sign: with the mouse captured, positions left of or above the
  // client area are negative.
  const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  switch (msg) {
    case WM_SIZE:
      layout();
      return 0;
    case WM_CONTEXTMENU:
      contextMenu();
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        // WM_SETCURSOR carries a hit-test code in lParam rather than a position, so the pointer is
        // asked for directly.
        POINT c{};
        GetCursorPos(&c);
        ScreenToClient(hwnd_, &c);
        const int s = splitterAt(c);
        if (s) {
          SetCursor(LoadCursorW(nullptr, s == 1 ? IDC_SIZEWE : IDC_SIZENS));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      dragging_ = splitterAt(p);
      if (dragging_) SetCapture(hwnd_);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) drag(p);
      return 0;
    case WM_LBUTTONUP:
      dragging_ = 0;
      ReleaseCapture();
      return 0;
    case WM_CLOSE:
      // The panes go with the window; the next opening starts empty.
      if (main_.logForm() == panes_) main_.closeLogForm();
      // From here on appendLine writes to the screen alone, and the context menu does nothing.
      panes_ = nullptr;
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace fetchora::win32::view
