/*
 * Turns a control's kind, texts and bounds into Win32 child windows. Folder edits and check groups
 * need two windows and have their own builders; the other kinds go through one switch, and a kind
 * without a case there yields a null window. The windows are created without WS_VISIBLE, so they
 * stay hidden until someone shows them.
 */
#include "app/win32/view/control_windows.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <cmath>

#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

using K = shell::ControlKind;

constexpr DWORD kChild = WS_CHILD | WS_CLIPSIBLINGS;

// Takes edges, not a size: the width and height are computed here. No child id is given, so the
// parent has to tell the controls apart by window handle.
HWND make(DWORD exStyle, const wchar_t* cls, const std::wstring& text, DWORD style, HWND parent,
          const RECT& r) {
  return CreateWindowExW(exStyle, cls, text.c_str(), style | kChild, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Labels that show a number or a title over it are centred.
bool centredLabel(const shell::Control& c) {
  return c.name() == "RevNum" || c.name() == "LblRevNum";
}

DWORD editStyle(const shell::Control& c) {
  DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
  if (c.kind() == K::PlainEdit) style |= ES_CENTER | ES_NUMBER;
  if (c.kind() == K::FolderEdit) style |= ES_READONLY;
  // Assigns instead of adding: dropping ES_AUTOHSCROLL is what makes a memo wrap its lines.
  if (c.kind() == K::Memo) style = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
  return style;
}

// A check box drawn by the classic renderer, so that its text takes the
// colour the form gives it.
HWND makeCheckBox(const std::wstring& text, HWND parent, const RECT& r) {
  // BS_CHECKBOX does not toggle itself. A click only notifies the parent, and the mark changes
  // when code sets it. BS_NOTIFY adds the focus notifications.
  HWND h = make(0, L"BUTTON", text, WS_TABSTOP | BS_CHECKBOX | BS_NOTIFY, parent, r);
  SetWindowTheme(h, L"", L"");
  return h;
}

ViewItem folderEdit(shell::Control& c, HWND parent, const RECT& r, int dpi) {
  // The button is cut from the right end of the bounds. At 96 dpi, bounds from 0 to 200 give an
  // edit from 0 to 178 and a button from 178 to 200.
  const int button = MulDiv(kFolderButtonWidth, dpi, 96);
  RECT edit = r;
  edit.right -= button;
  RECT knob{edit.right, r.top, r.right, r.bottom};
  ViewItem item{&c};
  item.hwnd = make(WS_EX_CLIENTEDGE, L"EDIT", toWide(c.text()), editStyle(c), parent, edit);
  item.extra = make(0, L"BUTTON", L"...", WS_TABSTOP | BS_PUSHBUTTON, parent, knob);
  return item;
}

ViewItem checkGroup(shell::Control& c, HWND parent, const RECT& r, int dpi) {
  ViewItem item{&c};
  // WS_EX_CONTROLPARENT lets dialog-style Tab navigation go into the group and reach the check box
  // inside it.
  item.hwnd = make(WS_EX_CONTROLPARENT, L"STATIC", L"", SS_NOTIFY | WS_CLIPCHILDREN, parent, r);
  // Relative to the group window, since the box is its child. At 144 dpi this is 12 to 387 across
  // and 26 high.
  RECT box{MulDiv(8, dpi, 96), 0, MulDiv(8 + 250, dpi, 96), MulDiv(17, dpi, 96)};
  item.extra = makeCheckBox(toWide(c.caption()), item.hwnd, box);
  return item;
}

HWND pageControl(HWND parent, const RECT& r, int dpi) {
  HWND h = make(0, WC_TABCONTROLW, L"", WS_TABSTOP | TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED | TCS_FOCUSNEVER,
                parent, r);
  // Only the 90 scales; the 10 is added afterwards in plain pixels, giving 100 at 96 dpi and 145
  // at 144. Halves round to even by default, so 120 dpi gives 112 + 10, where MulDiv would round
  // up to 113.
  const int width = static_cast<int>(std::nearbyint(dpi * 90.0 / 96.0)) + 10;
  SendMessageW(h, TCM_SETITEMSIZE, 0, MAKELPARAM(width, MulDiv(kTabHeight, dpi, 96)));
  return h;
}

HWND makeOne(shell::Control& c, HWND parent, const RECT& r, int dpi) {
  const std::wstring caption = toWide(c.caption());
  switch (c.kind()) {
    case K::Panel:
    case K::TabSheet:
    case K::Image:
    case K::Browser:
      // Without SS_NOTIFY a static window is transparent to the mouse, and clicks would go to the
      // window beneath it.
      return make(WS_EX_CONTROLPARENT, L"STATIC", L"", SS_NOTIFY | WS_CLIPCHILDREN, parent, r);
    case K::PageControl:
      return pageControl(parent, r, dpi);
    case K::Label: {
      // Lines of a multi-line label are spaced to fit its height, whatever
      // the font's own line height (see PaintLabelLines).
      const bool lines = c.caption().find('\n') != std::string::npos;
      // Alignment and owner drawing are values of the same style field, so a label takes exactly
      // one; a multi-line label leaves its alignment to the painting code.
      const DWORD align = lines ? SS_OWNERDRAW : centredLabel(c) ? SS_CENTER : SS_LEFT;
      return make(0, L"STATIC", caption, SS_NOTIFY | SS_NOPREFIX | align, parent, r);
    }
    case K::Link:
      return make(0, WC_LINK, LinkMarkup(c), WS_TABSTOP, parent, r);
    case K::Edit:
    case K::PlainEdit:
      return make(c.kind() == K::Edit ? WS_EX_CLIENTEDGE : 0, L"EDIT", toWide(c.text()), editStyle(c), parent,
                  r);
    case K::Memo:
      return make(WS_EX_CLIENTEDGE, L"EDIT", toWide(c.text()), editStyle(c), parent, r);
    case K::CheckBox:
      return makeCheckBox(caption, parent, r);
    case K::ComboBox: {
      // A combo box's window height includes its dropped list, so the bottom of the bounds is
      // replaced: 240 pixels from the top at 96 dpi, 360 at 144.
      RECT drop = r;
      drop.bottom = r.top + MulDiv(240, dpi, 96);
      return make(0, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, parent, drop);
    }
    case K::TimePicker:
      return make(0, DATETIMEPICK_CLASSW, L"", WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN, parent, r);
    case K::Button:
      return make(0, L"BUTTON", caption, WS_TABSTOP | BS_OWNERDRAW, parent, r);
    case K::Grid:
      // LVS_SHOWSELALWAYS keeps the selected row marked while the focus is elsewhere.
      return make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                  WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, parent, r);
    default:
      return nullptr;
  }
}

}  // namespace

std::wstring LinkMarkup(const shell::Control& control) {
  return L"<a href=\"" + toWide(control.text()) + L"\">" + toWide(control.caption()) + L"</a>";
}

ViewItem CreateControlWindows(shell::Control& control, HWND parent, const RECT& r, int dpi) {
  if (control.kind() == K::FolderEdit) return folderEdit(control, parent, r, dpi);
  if (control.kind() == K::CheckGroup) return checkGroup(control, parent, r, dpi);
  ViewItem item{&control};
  item.hwnd = makeOne(control, parent, r, dpi);
  return item;
}

}  // namespace fetchora::win32::view
