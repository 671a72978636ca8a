/*
 * Shows the browser's visible text in a child window and opens the site on a click. A new document
 * sets the window text and invalidates the window; painting then reads the text from the browser
 * again, so the strip holds no copy of its own. The browser is held by reference and must outlive
 * the strip.
 */
#include "app/win32/view/banner_strip.h"

#include <shellapi.h>

#include "app/win32/view/view_window_class.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

constexpr wchar_t kBannerStripClass[] = L"FetchoraBannerStrip";
constexpr COLORREF kGreen = RGB(0, 153, 0);
constexpr int kTextPixels = 12;
constexpr int kPadding = 4;

}  // namespace

BannerStrip::BannerStrip(HWND parent, online::FetchingBannerBrowser& browser, std::string site)
    : browser_(browser),
      site_(std::move(site)),
      font_(CreateFontW(-kTextPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"宋体")) {
  RegisterViewClass(kBannerStripClass, BannerStrip::windowProc, IDC_HAND,
                    static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT r{};
  if (parent) GetClientRect(parent, &r);
  // Inside the strip's frame.
  InflateRect(&r, -1, -1);
  // Passes this as the creation parameter. hwnd_ is still null while the call runs, so windowProc
  // hands the messages sent during creation to DefWindowProcW.
  hwnd_ = CreateWindowExW(0, kBannerStripClass, L"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr), this);
  // The window's text is the page's text too, for screen readers.
  browser_.setOnDocument([this] {
    if (!hwnd_) return;
    SetWindowTextW(hwnd_, toWide(browser_.visibleText()).c_str());
    InvalidateRect(hwnd_, nullptr, TRUE);
  });
}

BannerStrip::~BannerStrip() {
  // The callback captures this, so it is taken back before the window and the members go.
  browser_.setOnDocument(nullptr);
  if (hwnd_) {
    // DestroyWindow sends messages to windowProc while it runs, so the stored pointer is cleared
    // first.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK BannerStrip::windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = ViewOf<BannerStrip>(h, msg, lp);
  if (self && self->hwnd_ == h) return self->onMessage(msg, wp, lp);
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT BannerStrip::onMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_LBUTTONUP:
      // With no site the click is still consumed, but nothing opens.
      if (!site_.empty())
        ShellExecuteW(GetAncestor(hwnd_, GA_ROOT), L"open", toWide(site_).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

void BannerStrip::paint() {
  PaintScope scope(hwnd_);
  HDC dc = scope.dc();
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Declared after the paint scope, so the old font is selected back before EndPaint gives up the
  // device context.
  Selected font(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kGreen);
  InflateRect(&client, -kPadding, -kPadding);
  const std::wstring text = toWide(browser_.visibleText());
  DrawTextW(dc, text.c_str(), -1, &client, DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
}

}  // namespace fetchora::win32::view
