/*
 * Draws and runs a small top-most news pop-up without child controls: one set of client-pixel
 * rectangles serves both paint() and the mouse tests, so what is seen and what reacts stay the
 * same. The constructor makes the window hidden, and moveTo() is what brings it on screen. Texts
 * and picture are kept as members; the methods that change them only store and invalidate, and the
 * next WM_PAINT reads them. Clicks travel from windowProc through onMessage() and click() to the
 * attached online::NewsPopup, which must outlive the clicks. Hiding keeps the window, so it can be
 * shown again.
 */
#include "app/win32/view/news_popup_window.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#include <shobjidl.h>

#include <utility>

#include "app/win32/view/view_window_class.h"
#include "platform/win32/com.h"
#include "platform/win32/device_contexts.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32::view {

namespace {

constexpr wchar_t kNewsPopupClass[] = L"TTXGuiFonudation";
constexpr wchar_t kCaption[] = L"TXGuiFonudation";
// Alpha on a scale of 0 to 255, so the window is about 98 per cent opaque.
constexpr BYTE kOpacity = 250;

// Places of the parts, in client pixels.
constexpr RECT kClose{287, 9, 287 + 24, 9 + 26};
// Right and bottom are exclusive: the panel covers x 11 to 308 and y 36 to 169.
constexpr RECT kInner{11, 36, 11 + 298, 36 + 134};
constexpr RECT kDetails{165, 179, 165 + 144, 179 + 21};
// Inside the inner panel.
constexpr RECT kPicture{8, 8, 8 + 80, 8 + 116};
constexpr RECT kTitle{96, 8, 96 + 153, 8 + 23};
constexpr RECT kContent{96, 37, 96 + 196, 37 + 87};

constexpr COLORREF kFrame = RGB(27, 142, 205);
constexpr COLORREF kTitleColour = RGB(24, 24, 24);
constexpr COLORREF kTextColour = RGB(88, 88, 88);

// Shifts a rectangle from panel to client coordinates by adding the panel's corner. kPicture {8,
// 8, 88, 124} becomes {19, 44, 99, 160}. Painting and hit tests must both go through here for the
// parts inside the panel.
RECT InInner(const RECT& r) {
  return {kInner.left + r.left, kInner.top + r.top, kInner.left + r.right, kInner.top + r.bottom};
}

// The left and top edges count as inside, the right and bottom ones do not: for kClose x = 310
// hits and x = 311 misses.
bool Inside(const RECT& r, POINT p) {
  return PtInRect(&r, p) != FALSE;
}

// A negative height asks for the character height without internal leading; a positive one would
// mean the whole cell and give smaller letters.
UniqueFont MakeFont(int pixels) {
  return UniqueFont(CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                                L"微软雅黑"));
}

using UniqueBitmap = UniqueResource<GdiObjectTraits<HBITMAP>>;

// A stream reading a copy of `bytes`; the stream frees the copy when it goes.
ComPtr<IStream> StreamOver(const std::string& bytes) {
  GlobalMemory memory = copyToGlobalMemory(bytes.data(), bytes.size());
  ComPtr<IStream> stream;
  throwIfFailed(CreateStreamOnHGlobal(memory.get(), TRUE, stream.receive()), "CreateStreamOnHGlobal");
  // Given up only after the stream exists and owns the block; if creation throws, `memory` still
  // holds it and frees it.
  memory.release();
  return stream;
}

// A JPEG image as a bitmap of its own (the system's picture loader); throws
// when the system cannot read it.
UniqueBitmap DecodeJpeg(const std::string& jpeg) {
  ComPtr<IStream> stream = StreamOver(jpeg);
  ComPtr<IPicture> picture;
  throwIfFailed(OleLoadPicture(stream.get(), static_cast<LONG>(jpeg.size()), FALSE, IID_IPicture,
                               picture.receiveVoid()),
                "OleLoadPicture");
  OLE_HANDLE handle = 0;
  throwIfFailed(picture->get_Handle(&handle), "IPicture::get_Handle");
  // The handle still belongs to `picture` and dies with it, so the caller gets a copy. OLE_HANDLE
  // has 32 bits and is widened through UINT_PTR before it becomes a pointer-sized handle. Zero
  // width and height keep the picture's own size.
  UniqueBitmap copy(static_cast<HBITMAP>(CopyImage(reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handle)),
                                                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!copy) throwLastError("CopyImage");
  return copy;
}

// The picture of `jpeg`, or none when it cannot be read.
UniqueBitmap LoadJpeg(const std::string& jpeg) {
  // Only Win32Error turns into an empty result; other exceptions, such as std::bad_alloc, go on to
  // the caller.
  try {
    return DecodeJpeg(jpeg);
  } catch (const Win32Error&) {
    return {};
  }
}

// The picture fitted into `box`, centred and in proportion.
void DrawPicture(HDC dc, HBITMAP bitmap, const RECT& box) {
  BITMAP info{};
  // The sizes are divisors below, so an unreadable or empty bitmap draws nothing.
  if (!GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
  const int boxW = box.right - box.left, boxH = box.bottom - box.top;
  // Fits the width first and falls back to the height when that is too tall. In the 80 x 116 box a
  // 200 x 100 picture becomes 80 x 40, set 38 pixels down; a 100 x 200 one would need 160 pixels
  // of height, so it becomes 58 x 116, set 11 pixels in.
  int w = boxW, h = MulDiv(info.bmHeight, boxW, info.bmWidth);
  if (h > boxH) h = boxH, w = MulDiv(info.bmWidth, boxH, info.bmHeight);
  MemoryDc source(dc);
  source.select(bitmap);
  SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, box.left + (boxW - w) / 2, box.top + (boxH - h) / 2, w, h, source.get(), 0, 0, info.bmWidth,
             info.bmHeight, SRCCOPY);
}

// The task bar looks at a window's styles only when it is shown: the button
// of a window already shown is taken away here.
void RemoveTaskbarButton(HWND window) {
  ComPtr<ITaskbarList> taskbar;
  // Needs COM initialised on this thread. A failure here or in HrInit leaves the button where it
  // is and is not reported.
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                                 taskbar.receiveVoid())) &&
      SUCCEEDED(taskbar->HrInit()))
    taskbar->DeleteTab(window);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
  // FrameRect paints a one-pixel border inside the rectangle and leaves the interior alone.
  UniqueBrush brush(CreateSolidBrush(colour));
  FrameRect(dc, &r, brush.get());
}

}  // namespace

NewsPopupWindow::NewsPopupWindow(HWND application, HWND main)
    : application_(application), main_(main), titleFont_(MakeFont(17)), textFont_(MakeFont(12)) {
  RegisterViewClass(kNewsPopupClass, NewsPopupWindow::windowProc, IDC_ARROW,
                    static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT r{0, 0, online::kPopupWidth, online::kPopupHeight};
  // Made without WS_VISIBLE and placed wholly above and to the left of the screen origin, so
  // nothing shows before moveTo(). If creation fails, hwnd_ stays null and the other methods test
  // for that.
  hwnd_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                          kNewsPopupClass, kCaption, WS_POPUP, -r.right, -r.bottom, r.right, r.bottom,
                          nullptr, nullptr, GetModuleHandleW(nullptr), this);
  // A layered window does not become visible until its attributes have been set, so this comes
  // before any showing.
  if (hwnd_) SetLayeredWindowAttributes(hwnd_, 0, kOpacity, LWA_ALPHA);
}

NewsPopupWindow::~NewsPopupWindow() {
  if (hwnd_) {
    // Cleared first, so that the messages sent during DestroyWindow no longer lead to an object
    // that is being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

platform::Rect NewsPopupWindow::workArea() {
  RECT area{};
  // This is the primary monitor's area without the task bar; if the call fails, the result is an
  // all-zero rectangle.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return {area.left, area.top, area.right, area.bottom};
}

// The tool-window style goes on the hidden application window; the main
// window keeps its caption, icon, minimise button and place in Alt+Tab and
// only gives up its task-bar button.
void NewsPopupWindow::makeApplicationToolWindow() {
  // Replaces the whole extended style, while the main window below loses a single bit.
  if (application_) SetWindowLongPtrW(application_, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  if (!main_) return;
  const LONG_PTR ex = GetWindowLongPtrW(main_, GWL_EXSTYLE);
  // A repeated call ends here, since the first one has already cleared the bit.
  if (!(ex & WS_EX_APPWINDOW)) return;
  SetWindowLongPtrW(main_, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW));
  if (IsWindowVisible(main_)) RemoveTaskbarButton(main_);
}

void NewsPopupWindow::moveTo(int left, int top) {
  if (!hwnd_) return;
  // Every step shows the window without activating it, so the user's focus stays put. The zero
  // sizes are ignored because of SWP_NOSIZE, and UpdateWindow then paints pending areas at once
  // instead of when the queue runs empty.
  SetWindowPos(hwnd_, HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(hwnd_);
}

void NewsPopupWindow::showTexts(const std::string& title, const std::string& content) {
  title_ = toWide(title);
  content_ = toWide(content);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void NewsPopupWindow::showPicture(const std::string& jpeg) {
  // Data the system cannot read as a picture leaves the built-in one.
  if (UniqueBitmap loaded = LoadJpeg(jpeg)) {
    picture_ = std::move(loaded);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
  }
}

void NewsPopupWindow::finishSlide() {
  // Repaints the whole window, background included, before returning.
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void NewsPopupWindow::hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

LRESULT CALLBACK NewsPopupWindow::windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = ViewOf<NewsPopupWindow>(h, msg, lp);
  // hwnd_ is set only when CreateWindowExW returns. Messages sent during creation therefore take
  // the default path, as onMessage() would use a null handle for them.
  if (self && self->hwnd_ == h) return self->onMessage(msg, wp, lp);
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT NewsPopupWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_NCHITTEST: {
      // Dragged anywhere but on its clickable parts.
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      // The message gives screen coordinates, which are negative on a monitor left of or above the
      // primary one; the casts through short keep the sign.
      ScreenToClient(hwnd_, &p);
      const bool clickable = Inside(kClose, p) || Inside(kDetails, p) || Inside(InInner(kPicture), p) ||
                             Inside(InInner(kTitle), p) || Inside(InInner(kContent), p);
      // HTCAPTION makes the system move the window as if by its title bar. Mouse messages there
      // are non-client ones, so WM_LBUTTONUP comes from the clickable parts.
      return clickable ? HTCLIENT : HTCAPTION;
    }
    case WM_SETCURSOR:
      // The low word is the hit-test code from above: a hand over the clickable parts, an arrow
      // over the rest.
      SetCursor(LoadCursorW(nullptr, LOWORD(lp) == HTCLIENT ? IDC_HAND : IDC_ARROW));
      return TRUE;
    case WM_LBUTTONUP:
      click({static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      return 0;
    case WM_CLOSE:
      // Closing only hides the pop-up.
      hide();
      // DefWindowProcW would answer WM_CLOSE by destroying the window and leave hwnd_ stale.
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

void NewsPopupWindow::click(POINT at) {
  // Clicks before attach() are dropped. The rectangles tested below do not overlap, so the order
  // of the tests does not matter.
  if (!popup_) return;
  if (Inside(kClose, at))
    popup_->BtnCloseClick();
  else if (Inside(kDetails, at))
    popup_->DxPngUIButton1Click();
  else if (Inside(InInner(kPicture), at) || Inside(InInner(kTitle), at) || Inside(InInner(kContent), at))
    popup_->iTitleClick();
}

void NewsPopupWindow::paint() {
  PaintScope scope(hwnd_);
  HDC dc = scope.dc();
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The background goes first, as everything after it is drawn on top.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Frame(dc, client, kFrame);
  SetBkMode(dc, TRANSPARENT);
  {
    Selected font(dc, textFont_.get());
    SetTextColor(dc, kFrame);
    RECT caption{12, 10, 280, 32};
    DrawTextW(dc, kCaption, -1, &caption, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    RECT close = kClose;
    DrawTextW(dc, L"\u00D7", -1, &close, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  Frame(dc, kInner, RGB(220, 220, 220));
  const RECT picture = InInner(kPicture);
  if (picture_)
    DrawPicture(dc, picture_.get(), picture);
  else
    Frame(dc, picture, RGB(200, 200, 200));
  {
    Selected font(dc, titleFont_.get());
    SetTextColor(dc, kTitleColour);
    RECT title = InInner(kTitle);
    // Text too long for the line ends in dots, and DT_NOPREFIX shows an ampersand as it is instead
    // of underlining the next letter.
    DrawTextW(dc, title_.c_str(), -1, &title, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  {
    Selected font(dc, textFont_.get());
    SetTextColor(dc, kTextColour);
    RECT content = InInner(kContent);
    DrawTextW(dc, content_.c_str(), -1, &content, DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
    UniqueBrush button(CreateSolidBrush(kFrame));
    RECT details = kDetails;
    FillRect(dc, &details, button.get());
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, L"查看详情", -1, &details, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
}

}  // namespace fetchora::win32::view
