// How a chat window draws itself: title bar, sent messages, input box, the
// side panel's tabs and the transfer list with each offer's action.
#include "fakeqq/chat_window.h"
#include "fakeqq/geometry.h"
#include "platform/win32/utf.h"

namespace fakeqq {

namespace {

using fetchora::win32::toWide;

// Owns one GDI handle and deletes it at the end of the scope. It can't be copied, as two owners
// would delete the same handle twice.
class GdiObject {
 public:
  explicit GdiObject(HGDIOBJ h) : h_(h) {}
  ~GdiObject() {
    if (h_) DeleteObject(h_);
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  HGDIOBJ get() const { return h_; }

 private:
  HGDIOBJ h_;
};

// Selects an object into the DC and puts the former one back at the end of the scope. Declare it
// after the GdiObject it selects: locals are destroyed in reverse order, so the font leaves the DC
// before it is deleted.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ h) : dc_(dc), old_(SelectObject(dc, h)) {}
  ~Selected() { SelectObject(dc_, old_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

HFONT makeFont(int height, bool bold) {
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the whole cell.
  return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                     L"WenQuanYi Micro Hei");
}

void fill(HDC dc, const RECT& r, COLORREF color) {
  GdiObject brush(CreateSolidBrush(color));
  FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

void frame(HDC dc, const RECT& r, COLORREF color) {
  GdiObject brush(CreateSolidBrush(color));
  FrameRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

void text(HDC dc, const std::wstring& s, RECT r, COLORREF color,
          UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER) {
  SetTextColor(dc, color);
  // DT_NOPREFIX keeps an ampersand in a name or message as it is instead of underlining the next
  // letter. Text too long for the rectangle ends in an ellipsis.
  DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, format | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void button(HDC dc, const RECT& r, const std::wstring& caption) {
  fill(dc, r, RGB(0xE8, 0xF2, 0xFE));
  frame(dc, r, RGB(0x3A, 0x8E, 0xE6));
  text(dc, caption, r, RGB(0x1A, 0x5F, 0xB4), DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

void ChatWindow::paint(HDC dc) const {
  RECT w{};
  GetClientRect(hwnd_, &w);
  const ChatLayout l = layout();
  GdiObject normal(makeFont(13, false));
  GdiObject bold(makeFont(15, true));
  // Without this, each text would be drawn on a box of the DC's background colour, over the fills
  // beneath.
  SetBkMode(dc, TRANSPARENT);
  fill(dc, w, RGB(0xF4, 0xF8, 0xFC));
  frame(dc, w, RGB(0x5A, 0x9B, 0xD8));
  const RECT titleBar = toRECT(l.titleBar);
  fill(dc, titleBar, RGB(0x2E, 0x86, 0xDE));
  {
    // The inner scope limits the bold font to the title; the normal font selected after it serves
    // the rest, except the save-all caption.
    Selected s(dc, bold.get());
    text(dc, setup_.title + L"  (QQ " + setup_.account + L")",
         {titleBar.left + 12, titleBar.top, titleBar.right - 12, titleBar.bottom}, RGB(255, 255, 255));
  }
  Selected s(dc, normal.get());
  frame(dc, toRECT(l.search), RGB(0xB0, 0xC4, 0xDE));
  text(dc, L" 搜索：联系人、群", toRECT(l.search), RGB(0x90, 0x90, 0x90));
  text(dc, L"QQ空间", toRECT(l.link), RGB(0x1A, 0x5F, 0xB4));

  const RECT msgView = toRECT(l.msgView);
  fill(dc, msgView, RGB(255, 255, 255));
  frame(dc, msgView, RGB(0xC8, 0xD6, 0xE5));
  RECT line{msgView.left + 8, msgView.top + 6, msgView.right - 8, msgView.bottom - 6};
  for (const std::wstring& m : sent_) {
    // DT_CALCRECT draws nothing but changes the rectangle it is given, so the measuring is done on
    // a copy and line keeps its full width and bottom.
    RECT need = line;
    DrawTextW(dc, m.c_str(), static_cast<int>(m.size()), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    text(dc, m, line, RGB(0x20, 0x20, 0x20), DT_LEFT | DT_WORDBREAK);
    // Moves down by the measured height and a gap of 10: a message 32 high starts the next one 42
    // lower. Messages are drawn from the oldest entry of sent_, and those that would start below
    // the view are left out.
    line.top += need.bottom - need.top + 10;
    if (line.top >= line.bottom) break;
  }

  const RECT input = toRECT(l.input);
  fill(dc, input, RGB(255, 255, 255));
  frame(dc, input, RGB(0x3A, 0x8E, 0xE6));
  RECT inputText{input.left + 6, input.top + 4, input.right - 6, input.bottom - 4};
  text(dc, input_, inputText, RGB(0, 0, 0), DT_LEFT | DT_WORDBREAK);

  // With the panel closed, the tabs, the offers and the save-all button are all left out.
  if (!panelOpen_) return;
  button(dc, toRECT(l.tabHistory), L"消息记录");
  button(dc, toRECT(l.tabFiles), L"传送文件");
  fill(dc, toRECT(l.panel), RGB(255, 255, 255));
  frame(dc, toRECT(l.panel), RGB(0xC8, 0xD6, 0xE5));
  // Offers and slots are matched by position, so the layout must keep the order of offers_; the
  // double bound stops at the shorter list.
  for (std::size_t i = 0; i < offers_.size() && i < l.slots.size(); ++i) {
    const QqOffer& o = offers_[i];
    const RECT item = toRECT(l.slots[i].item);
    const RECT action = toRECT(l.slots[i].action);
    frame(dc, item, RGB(0xD8, 0xE2, 0xEE));
    text(dc, toWide(o.setup.name), {item.left + 6, item.top + 2, item.right - 4, item.top + 22},
         RGB(0, 0, 0));
    const std::wstring status = o.state == QqOffer::State::Transferring
                                    ? L"正在接收..."
                                    : toWide(fetchora::sim::sizeText(o.setup.bytes));
    text(dc, status, {item.left + 6, action.top, action.left - 6, action.bottom}, RGB(0x70, 0x70, 0x70));
    button(dc, action, toWide(l.slots[i].actionName));
  }
  if (l.saveAll) {
    // The button is 60 wide: its caption takes a smaller font to fit.
    GdiObject small(makeFont(11, false));
    Selected smaller(dc, small.get());
    button(dc, toRECT(*l.saveAll), L"全部另存为");
  }
}

}  // namespace fakeqq
