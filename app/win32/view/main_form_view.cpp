/*
 * Mirrors a form of logical controls as real Win32 windows. The constructor lays the form out,
 * creates a window for the controls that need one and registers the view with the form; after that
 * controlChanged passes each reported change to apply(), which picks the setter for the property.
 * items_ finds the windows of a control and byHwnd_ leads back from a window to its control. A new
 * size or dpi goes through relayout(), which renews fonts where needed and places everything
 * again. applying_ is set while the view itself changes the windows.
 */
#include "app/win32/view/main_form_view.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "app/win32/view/control_windows.h"
#include "app/win32/view/log_window.h"
#include "app/win32/view/records_grid.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/shared_icons.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

using K = shell::ControlKind;
using P = shell::ControlProperty;

constexpr COLORREF kReadOnlyColour = RGB(247, 247, 247);
// Single fixed border, system menu and minimise button only.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

void setFrame(HWND h) {
  // The visible bit is carried over, since replacing the whole style would otherwise drop it.
  const LONG_PTR visible = GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE;
  SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(kFrameStyle) | visible);
  // Owned by the hidden application window, the main window carries the
  // task-bar button itself until the first news pop-up takes it away.
  SetWindowLongPtrW(h, GWL_EXSTYLE,
                    GetWindowLongPtrW(h, GWL_EXSTYLE) | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW);
  // Windows caches the frame, so a changed style takes effect only with SWP_FRAMECHANGED.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  const auto icon = [](int size) { return LoadSharedIcon(2, size, size); };
  SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon(GetSystemMetrics(SM_CXSMICON))));
  SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon(GetSystemMetrics(SM_CXICON))));
}

// Tahoma 12 pixels for the balloon hints.
shell::Font hintFont() {
  shell::Font font;
  font.Name = "Tahoma";
  font.SizePx = 12;
  return font;
}

// The children of `parent` keep their distances to its edges after it went
// from the client area `before` to its size now.
void FollowParent(HWND parent, const RECT& before) {
  RECT now{};
  GetClientRect(parent, &now);
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates while MoveWindow expects those of the parent's client
    // area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // Left and top stay, so the child stretches: if the parent goes from 400 to 500 wide, the
    // child's right edge moves by 100.
    r.right += now.right - before.right;
    r.bottom += now.bottom - before.bottom;
    MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

shell::Extent clientOf(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// Splits seconds since midnight over today's date, which supplies the valid day a SYSTEMTIME
// needs: 45296 becomes 12:34:56.
SYSTEMTIME timeOf(int seconds) {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  st.wHour = static_cast<WORD>(seconds / 3600);
  st.wMinute = static_cast<WORD>(seconds / 60 % 60);
  st.wSecond = static_cast<WORD>(seconds % 60);
  st.wMilliseconds = 0;
  return st;
}

}  // namespace

// The initialisers depend on the order the members are declared in: layout_ yields dpi_, and dpi_
// sizes fonts_. Registering with the form comes last, when there are windows to update.
MainFormView::MainFormView(shell::TFetchora& main)
    : main_(main),
      form_(main.form()),
      mainHwnd_(toHwnd(main.handle())),
      screenDpi_(main.runtime().os.windows().screenDpi()),
      layout_(main.form()),
      dpi_(layout_.layOut(clientOf(mainHwnd_), screenDpi_)),
      fonts_(dpi_),
      white_(CreateSolidBrush(RGB(255, 255, 255))),
      readOnly_(CreateSolidBrush(kReadOnlyColour)) {
  setFrame(mainHwnd_);
  hints_ = std::make_unique<BalloonHints>(mainHwnd_, fonts_.get(hintFont()), dpi_);
  createAll();
  form_.addView(this);
}

MainFormView::~MainFormView() {
  detach();
}

void MainFormView::detach() {
  // The flag makes a second call do nothing, so the form is asked to remove the view just once.
  if (!attached_) return;
  attached_ = false;
  form_.removeView(this);
  log_.reset();
  grid_.reset();
}

// Returns null for an unknown name as well as for a control without a window.
HWND MainFormView::windowOf(const std::string& name) {
  shell::Control* c = form_.find(name);
  if (!c) return nullptr;
  auto it = items_.find(c);
  return it == items_.end() ? nullptr : it->second.hwnd;
}

// A control's main and extra window both lead to the same item. The main window itself is not
// entered in byHwnd_, so it gives null.
ViewItem* MainFormView::itemOf(HWND h) {
  auto it = byHwnd_.find(h);
  if (it == byHwnd_.end()) return nullptr;
  auto item = items_.find(it->second);
  return item == items_.end() ? nullptr : &item->second;
}

void MainFormView::subclass(HWND h, bool container) {
  SetWindowSubclass(h, container ? &containerProc : &childProc, kSubclassId,
                    reinterpret_cast<DWORD_PTR>(this));
}

// Pages are placed and chosen only after the loop, when all the tabs have been inserted.
void MainFormView::createAll() {
  subclass(mainHwnd_, true);
  for (shell::Control* c : form_.controls()) create(*c);
  placePages();
  showActivePage();
}

// Falls back to the main window when there is no parent, or when the parent has no window in
// items_ at this moment. A parent therefore has to be created before its children to become their
// container.
HWND MainFormView::containerOf(shell::Control& control) {
  shell::Control* p = control.parent();
  // Tab sheets lie over the page control, beside it in its parent.
  if (control.kind() == K::TabSheet && p) p = p->parent();
  if (!p) return mainHwnd_;
  auto it = items_.find(p);
  if (it == items_.end() || !it->second.hwnd) return mainHwnd_;
  return it->second.hwnd;
}

RECT MainFormView::rectOf(shell::Control& control) {
  const shell::Bounds b = layout_.place(control);
  RECT r{b.Left, b.Top, b.Left + b.Width, b.Top + b.Height};
  // One-line texts grow to their width, as auto-sized labels do, up to the
  // edge of their parent.
  if (control.kind() == K::Label || control.kind() == K::Link || control.kind() == K::CheckBox) {
    // The extra 20 units leave room for the check box's square beside its text.
    const int wanted = TextWidth(fonts_.get(EffectiveFont(control)), control.caption()) +
                       px(control.kind() == K::CheckBox ? 20 : 2);
    // Growth stops at the parent's width, and the rectangle never shrinks. With left 20, right
    // 120, wanted 150 and a parent 160 wide, right becomes min(170, 160) = 160. Captions with a
    // line break keep the width they were laid out with.
    if (control.caption().find('\n') == std::string::npos && wanted > r.right - r.left)
      r.right = std::max(r.right, std::min<LONG>(r.left + wanted, layout_.parentExtent(control).Width));
  }
  return r;
}

void MainFormView::create(shell::Control& control) {
  if (control.kind() == K::Form) {
    // The form is shown by the existing main window, so nothing is created for it.
    items_[&control] = ViewItem{&control, mainHwnd_};
    return;
  }
  ViewItem item = CreateControlWindows(control, containerOf(control), rectOf(control), dpi_);
  if (!item.hwnd) {
    // Kept with a null window, which is why other methods test hwnd as well as the lookup.
    items_[&control] = item;
    return;
  }
  subclass(item.hwnd,
           IsContainer(control.kind()) || control.kind() == K::Image || control.kind() == K::Browser);
  byHwnd_[item.hwnd] = &control;
  if (item.extra) {
    subclass(item.extra, false);
    byHwnd_[item.extra] = &control;
  }
  if (control.kind() == K::TabSheet) {
    HWND tab = windowOf(control.parentName());
    const auto& pages = control.parent()->items();
    // The tab's index is the position of the sheet's name in the page control's item list;
    // showActivePage() later compares it with itemIndex().
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == control.name()) item.tabIndex = static_cast<int>(i);
    TCITEMW ti{};
    ti.mask = TCIF_TEXT;
    // A writable copy, because pszText is not a pointer to const.
    std::wstring text = toWide(control.caption());
    ti.pszText = text.data();
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(item.tabIndex), reinterpret_cast<LPARAM>(&ti));
    // The sheet is a sibling of the page control, so it has to be raised to lie in front of it.
    SetWindowPos(item.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  if (control.kind() == K::Grid) grid_ = std::make_unique<RecordsGrid>(main_, item.hwnd, dpi_);
  // References into an unordered_map survive later insertions, so stored stays valid whatever is
  // added afterwards.
  auto& stored = items_[&control] = item;
  applyInitialState(stored);
}

void MainFormView::applyInitialState(ViewItem& item) {
  applying_ = true;
  setFont(item);
  setItems(item);
  setIndex(item);
  setTime(item);
  apply(item, P::Checked);
  apply(item, P::ReadOnly);
  setEnabled(item);
  setHint(item);
  // Tab sheets are left out because showActivePage() decides which of them is seen.
  if (item.control->kind() != K::TabSheet && item.control->visible()) {
    ShowWindow(item.hwnd, SW_SHOWNA);
    if (item.extra) ShowWindow(item.extra, SW_SHOWNA);
  }
  // A maxLength of 0 lifts the limit to the edit control's own maximum.
  if (IsTextEdit(item.control->kind())) SendMessageW(item.hwnd, EM_LIMITTEXT, item.control->maxLength(), 0);
  applying_ = false;
}

// The pages lie over the page control's display area, known once every
// tab is in.
void MainFormView::placePages() {
  for (auto& [control, item] : items_) {
    if (control->kind() != K::TabSheet) continue;
    const shell::Bounds r = layout_.place(*control);
    SetWindowPos(item.hwnd, HWND_TOP, r.Left, r.Top, r.Width, r.Height, SWP_NOACTIVATE);
  }
}

void MainFormView::rescale(int dpi, const RECT& suggested) {
  // Stored before the resize, so any layout run from here on already works with the new dpi.
  screenDpi_ = dpi;
  SetWindowPos(mainHwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  relayout();
}

void MainFormView::relayout() {
  const shell::Extent client = clientOf(mainHwnd_);
  // A minimised window has an empty client area; laying out for it would squash the controls.
  if (client.Width <= 0 || client.Height <= 0) return;
  const int dpi = layout_.layOut(client, screenDpi_);
  // The earlier value is put back at the end rather than false, so a call nested in another update
  // does not clear the flag too soon.
  const bool was = applying_;
  applying_ = true;
  FontCache old = std::move(fonts_);  // in use until every control has its new font
  const bool fontsChange = dpi != dpi_;
  // With an unchanged dpi the cache moves straight back. Otherwise the old one lives in the local
  // until the function returns, after the loop has handed out the new fonts.
  fonts_ = fontsChange ? FontCache(dpi) : std::move(old);
  dpi_ = dpi;
  for (shell::Control* c : form_.controls()) {
    auto it = items_.find(c);
    if (it == items_.end() || !it->second.hwnd || c->kind() == K::Form) continue;
    ViewItem& item = it->second;
    if (fontsChange) setFont(item);
    if (fontsChange && c->kind() == K::PageControl) {
      // At 144 dpi the tab is 135 + 10 = 145 pixels wide; the 10 is not scaled.
      const int width = static_cast<int>(std::nearbyint(dpi_ * 90.0 / 96.0)) + 10;
      SendMessageW(item.hwnd, TCM_SETITEMSIZE, 0, MAKELPARAM(width, px(kTabHeight)));
    }
    apply(item, P::Bounds);
  }
  // Needed after the loop because apply() skips tab sheets when given P::Bounds.
  placePages();
  applying_ = was;
}

void MainFormView::showActivePage() {
  shell::Control* pages = form_.find("CtrlPage");
  if (!pages) return;
  HWND tab = windowOf("CtrlPage");
  SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(pages->itemIndex()), 0);
  // Sheets other than the chosen one are hidden, as they share the same place over the page
  // control.
  for (auto& [control, item] : items_) {
    if (control->kind() != K::TabSheet) continue;
    ShowWindow(item.hwnd, item.tabIndex == pages->itemIndex() ? SW_SHOWNA : SW_HIDE);
  }
}

void MainFormView::controlChanged(shell::Control& control, shell::ControlProperty what) {
  auto it = items_.find(&control);
  // Changes to controls without a window are dropped here, so apply() can rely on item.hwnd.
  if (it == items_.end() || !it->second.hwnd) return;
  const bool was = applying_;
  applying_ = true;
  apply(it->second, what);
  applying_ = was;
}

void MainFormView::apply(ViewItem& item, shell::ControlProperty what) {
  shell::Control& c = *item.control;
  HWND h = item.hwnd;
  switch (what) {
    case P::Caption:
      return setCaption(item);
    case P::Text:
      return setText(item);
    case P::Hint:
    case P::ShowHint:
      return setHint(item);
    case P::Items:
      return setItems(item);
    case P::ItemIndex:
      return setIndex(item);
    case P::Checked:
      if (c.kind() == K::CheckBox) SendMessageW(h, BM_SETCHECK, c.checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      // A check group's state sits in its extra window, the check box, not in the group itself.
      if (c.kind() == K::CheckGroup)
        SendMessageW(item.extra, BM_SETCHECK, c.checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      return;
    case P::Enabled:
      return setEnabled(item);
    case P::ReadOnly:
      if (c.kind() == K::Edit || c.kind() == K::PlainEdit || c.kind() == K::Memo)
        SendMessageW(h, EM_SETREADONLY, c.readOnly(), 0);
      return;
    case P::Visible:
      if (c.kind() == K::Form || c.kind() == K::TabSheet) return;
      ShowWindow(h, c.visible() ? SW_SHOWNA : SW_HIDE);
      if (item.extra) ShowWindow(item.extra, c.visible() ? SW_SHOWNA : SW_HIDE);
      return;
    case P::Time:
      return setTime(item);
    case P::Bounds:
      if (c.kind() == K::Form || c.kind() == K::TabSheet) return;
      {
        RECT r = rectOf(c);
        if (c.kind() == K::FolderEdit) {
          // The button is cut from the right end of the control's rectangle: if px() gives 20, a
          // width of 300 leaves 280 for the edit field.
          const int button = px(kFolderButtonWidth);
          MoveWindow(item.extra, r.right - button, r.top, button, r.bottom - r.top, TRUE);
          r.right -= button;
        }
        if (c.kind() == K::CheckGroup) MoveWindow(item.extra, px(8), 0, px(250), px(17), TRUE);
        RECT before{};
        // Has to be measured before the move, as FollowParent works out the growth from the old
        // client size.
        GetClientRect(h, &before);
        MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        // The banner's views fill the browser's place and follow it.
        if (c.kind() == K::Browser) FollowParent(h, before);
      }
      return;
    case P::Font:
      return setFont(item);
    case P::ZOrder:
      SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return;
    case P::ImageIndex:
      InvalidateRect(h, nullptr, TRUE);
      return;
    case P::Caret:
      // Equal start and end set the caret without selecting anything; EM_SCROLLCARET then brings
      // it into view.
      SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(c.caret()), static_cast<LPARAM>(c.caret()));
      SendMessageW(h, EM_SCROLLCARET, 0, 0);
      return;
    case P::Tag:
      return;
  }
}

void MainFormView::setCaption(ViewItem& item) {
  shell::Control& c = *item.control;
  const std::wstring text = toWide(c.caption());
  switch (c.kind()) {
    case K::TabSheet: {
      TCITEMW ti{};
      ti.mask = TCIF_TEXT;
      std::wstring copy = text;
      ti.pszText = copy.data();
      // The text of a sheet is drawn by the page control, so the tab is updated and not the
      // sheet's own window.
      SendMessageW(windowOf(c.parentName()), TCM_SETITEMW, static_cast<WPARAM>(item.tabIndex),
                   reinterpret_cast<LPARAM>(&ti));
      return;
    }
    case K::CheckGroup:
      SetWindowTextW(item.extra, text.c_str());
      return;
    case K::Link:
      SetWindowTextW(item.hwnd, LinkMarkup(c).c_str());
      return;
    case K::Label:
    case K::CheckBox:
    case K::Button:
    case K::Form:
      SetWindowTextW(item.hwnd, text.c_str());
      InvalidateRect(item.hwnd, nullptr, TRUE);
      return;
    default:
      return;
  }
}

void MainFormView::setText(ViewItem& item) {
  shell::Control& c = *item.control;
  // A link has no editable text; its markup is built again instead.
  if (c.kind() == K::Link) return setCaption(item);
  if (!IsTextEdit(c.kind())) return;
  SetWindowTextW(item.hwnd, toWide(c.text()).c_str());
}

void MainFormView::setItems(ViewItem& item) {
  shell::Control& c = *item.control;
  if (c.kind() != K::ComboBox) return;
  SendMessageW(item.hwnd, CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : c.items())
    SendMessageW(item.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(entry).c_str()));
  // CB_RESETCONTENT also clears the selection, so it must be set again once the entries are back.
  setIndex(item);
}

void MainFormView::setIndex(ViewItem& item) {
  shell::Control& c = *item.control;
  if (c.kind() == K::ComboBox) {
    // A list whose text was given without choosing an entry shows the
    // entry of that text, as a drop-down list does.
    int index = c.itemIndex();
    // Starting at -1 searches the list from its first entry. A miss returns CB_ERR, which is -1,
    // and CB_SETCURSEL then shows no selection.
    if (index < 0 && !c.text().empty())
      index = static_cast<int>(SendMessageW(item.hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(toWide(c.text()).c_str())));
    SendMessageW(item.hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  if (c.kind() == K::PageControl) showActivePage();
}

void MainFormView::setFont(ViewItem& item) {
  const shell::Font font = EffectiveFont(*item.control);
  HFONT f = fonts_.get(font);
  // A window does not take ownership of its font, so the handle must stay alive in fonts_ for as
  // long as the control uses it.
  SendMessageW(item.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  if (item.extra) SendMessageW(item.extra, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  InvalidateRect(item.hwnd, nullptr, TRUE);
  if (item.extra) InvalidateRect(item.extra, nullptr, TRUE);
}

void MainFormView::setHint(ViewItem& item) {
  shell::Control& c = *item.control;
  if (c.kind() == K::Form) return;
  // With hints switched off an empty text replaces the old one, so one method serves both Hint and
  // ShowHint.
  const std::string hint = c.showHint() ? c.hint() : std::string();
  hints_->set(item.hwnd, hint);
  if (item.extra) hints_->set(item.extra, hint);
}

void MainFormView::setTime(ViewItem& item) {
  if (item.control->kind() != K::TimePicker) return;
  SYSTEMTIME st = timeOf(item.control->timeOfDay());
  SendMessageW(item.hwnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// A control inside a disabled container looks disabled too (a disabled
// parent window would only block its input), so a container passes its
// state on to everything inside it.
void MainFormView::setEnabled(ViewItem& item) {
  shell::Control& c = *item.control;
  if (c.kind() == K::Form) return;
  // Takes the ancestors into account: a control enabled in itself inside a disabled group yields
  // false.
  const bool enabled = c.enabledInTree();
  EnableWindow(item.hwnd, enabled);
  if (item.extra) EnableWindow(item.extra, enabled);
  InvalidateRect(item.hwnd, nullptr, TRUE);
  if (!IsContainer(c.kind())) return;
  for (shell::Control* child : form_.children(c)) {
    auto it = items_.find(child);
    // Recurses through nested containers. During creation, children not yet in items_ are passed
    // over and get their state from their own applyInitialState().
    if (it != items_.end() && it->second.hwnd) setEnabled(it->second);
  }
}

}  // namespace fetchora::win32::view
