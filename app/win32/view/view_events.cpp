// What the user does with the real controls, turned into the form's user*
// calls; and the messages the containers answer for their children
// (colours, owner drawing, menus).
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>

#include "app/win32/view/export_window.h"
#include "app/win32/view/log_window.h"
#include "app/win32/view/main_form_view.h"
#include "app/win32/view/painting.h"
#include "app/win32/view/popup_menus.h"
#include "app/win32/view/records_grid.h"
#include "app/win32/view/shortcuts.h"
#include "core/runtime.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

using K = shell::ControlKind;

// Runs an action's shortcut once the key message is done (wParam: the
// action's place in the form).
constexpr UINT kRunShortcut = WM_APP + 0x3A1;

// GetWindowTextW also writes a closing null, so the buffer has one place more than the text; the
// resize drops it again. An empty window gives an empty string.
std::string windowText(HWND h) {
  const int len = GetWindowTextLengthW(h);
  std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
  GetWindowTextW(h, text.data(), len + 1);
  text.resize(static_cast<std::size_t>(len));
  return toUtf8(text);
}

std::string clockText(const SYSTEMTIME& st) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
  return buf;
}

void openAddress(HWND owner, const std::string& address) {
  ShellExecuteW(owner, L"Open", toWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

// The view's pointer arrives as the subclass's reference data. Exceptions end here because they
// must not unwind through the system code that called the procedure; the message then counts as
// handled with 0.
LRESULT CALLBACK MainFormView::containerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                             DWORD_PTR ref) {
  auto* view = reinterpret_cast<MainFormView*>(ref);
  try {
    return view->onContainer(h, msg, wp, lp);
  } catch (const std::exception& e) {
    core::AddLog(view->main_.runtime(), std::string("View: ") + e.what(), 3);
    return 0;
  }
}

LRESULT CALLBACK MainFormView::childProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* view = reinterpret_cast<MainFormView*>(ref);
  try {
    return view->onChild(h, msg, wp, lp);
  } catch (const std::exception& e) {
    core::AddLog(view->main_.runtime(), std::string("View: ") + e.what(), 3);
    return 0;
  }
}

// Posts the action's position instead of clicking it here, so the key message is finished before
// the action runs. True tells the caller to drop the key, which then never reaches the control.
bool MainFormView::postShortcut(WPARAM key) {
  shell::Control* action = ActionForKey(form_, key);
  if (!action) return false;
  const auto& all = form_.controls();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == action) PostMessageW(mainHwnd_, kRunShortcut, i, 0);
  return true;
}

// The position was taken when the key was pressed and the message waited in the queue since, so it
// is checked against the list as it is now.
void MainFormView::runShortcut(WPARAM index) {
  const auto& all = form_.controls();
  if (index < all.size()) form_.userClick(*all[index]);
  // The access code opened the diagnostics panes: show them in a window.
  shell::TLogForm* panes = main_.logForm();
  if (!panes) return;
  // A log window belongs to one set of panes. It is reused while the form still gives the same
  // panes and replaced when they are others.
  if (!log_ || log_->panes() != panes) log_ = std::make_unique<LogWindow>(main_, *panes, dpi_);
  log_->show();
}

LRESULT MainFormView::onChild(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ViewItem* item = itemOf(h);
  switch (msg) {
    case WM_KEYDOWN:
      // Tested before the shortcuts, so in the grid Ctrl+F opens the find dialog even if an action
      // has the same shortcut.
      if (grid_ && h == grid_->hwnd() && wp == 'F' && GetKeyState(VK_CONTROL) < 0) {
        grid_->find(mainHwnd_);
        return 0;
      }
      if (postShortcut(wp)) return 0;
      break;
    case WM_SYSKEYDOWN:
      if (postShortcut(wp)) return 0;
      break;
    case WM_KILLFOCUS:
      // Focus gone elsewhere in the window: a message editor's exit.
      if (item && item->control->kind() == K::Memo && IsChild(mainHwnd_, reinterpret_cast<HWND>(wp)))
        item->control->fire(shell::ControlEvent::Exit);
      break;
    case WM_TIMER:
      // Other timers of the grid's window go on to the list view, which may run its own.
      if (grid_ && h == grid_->hwnd() && wp == RecordsGrid::kPollTimer) {
        grid_->poll();
        return 0;
      }
      break;
    case WM_CHAR:
      if (item && h == item->hwnd && IsTextEdit(item->control->kind())) return typeKey(*item, h, wp, lp);
      break;
    case WM_LBUTTONDBLCLK:
      if (item && h == item->hwnd && IsTextEdit(item->control->kind())) {
        // The edit handles the double click first, so its word selection is done before the form's
        // handler runs. Its result is kept and returned, since the message must not be passed on
        // twice.
        const LRESULT r = DefSubclassProc(h, msg, wp, lp);
        form_.userDoubleClick(*item->control);
        return r;
      }
      break;
    case WM_LBUTTONUP:
      if (item && item->control->kind() == K::Memo) {
        // An edit control sends its parent no click notification, so a memo's click is taken from
        // the button's release, after the edit has dealt with it.
        const LRESULT r = DefSubclassProc(h, msg, wp, lp);
        form_.userClick(*item->control);
        return r;
      }
      break;
    case WM_NCDESTROY:
      // The last message a window gets: the subclass must come off before the window is gone, and
      // the map must forget the handle, which Windows can give to a later window. The message
      // still goes down the chain below.
      RemoveWindowSubclass(h, &childProc, kSubclassId);
      byHwnd_.erase(h);
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// A typed character goes through the control's key handler first.
LRESULT MainFormView::typeKey(ViewItem& item, HWND h, WPARAM wp, LPARAM lp) {
  // Control characters other than backspace skip the filter. Ctrl+C arrives here as 3 and Ctrl+V
  // as 0x16, so the edit's own copy and paste keep working.
  if (wp < 0x20 && wp != '\b') return DefSubclassProc(h, WM_CHAR, wp, lp);
  const std::string key = wp == '\b' ? std::string("\b") : toUtf8(std::wstring(1, static_cast<wchar_t>(wp)));
  // The filter answers with the text to type instead. The same text lets the original message
  // through, other text is fed to the edit character by character, and an empty answer types
  // nothing.
  const std::string kept = item.control->filterKey(key);
  if (kept == key) return DefSubclassProc(h, WM_CHAR, wp, lp);
  for (wchar_t ch : toWide(kept)) DefSubclassProc(h, WM_CHAR, ch, lp);
  return 0;
}

LRESULT MainFormView::onContainer(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  const bool isMain = h == mainHwnd_;
  switch (msg) {
    case WM_COMMAND:
      // lParam holds the control's window; it is 0 for commands from menus and accelerators, which
      // take the default way.
      if (lp) {
        onCommand(reinterpret_cast<HWND>(lp), HIWORD(wp));
        return 0;
      }
      break;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (onNotify(*reinterpret_cast<NMHDR*>(lp), result)) return result;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(ctlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
    case WM_DRAWITEM:
      if (drawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp))) return TRUE;
      break;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (mi->CtlType == ODT_MENU) {
        // Measured with the root's font, the same one drawItem draws menu items with, so that the
        // measured size fits the drawn text.
        MeasureMenuItem(*mi, mainHwnd_, fonts_.get(EffectiveFont(form_.root())));
        return TRUE;
      }
      break;
    }
    case WM_ERASEBKGND: {
      // The whole client area is filled here, and 1 tells Windows that no further erasing is
      // needed.
      RECT r{};
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, white_.get());
      return 1;
    }
    case WM_PAINT:
      // Only the inner containers are painted here; the main window keeps its default painting.
      if (!isMain) {
        if (ViewItem* item = itemOf(h)) {
          PaintContainer(h, *item->control, white_.get(), fonts_.get(EffectiveFont(*item->control)), dpi_);
          return 0;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (ViewItem* item = itemOf(h); item && item->control->kind() == K::TabSheet)
        form_.userClick(*item->control);
      break;
    case WM_CONTEXTMENU:
      // A right click in a child comes up to its parent as this message, with the clicked window
      // in wParam. Clicks elsewhere take the default way.
      if (grid_ && reinterpret_cast<HWND>(wp) == grid_->hwnd()) {
        gridMenu();
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (postShortcut(wp)) return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, &containerProc, kSubclassId);
      byHwnd_.erase(h);
      // Only the main window's end detaches the view; a panel or tab sheet that goes away just
      // leaves the map.
      if (isMain) detach();
      break;
    default:
      if (isMain) {
        LRESULT result = 0;
        // Only messages without a case above get here, so a case for one of those in onMainWindow
        // would never run. False means the default handling still follows.
        if (onMainWindow(msg, wp, lp, result)) return result;
      }
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

bool MainFormView::onMainWindow(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off: 0xF022
      // becomes 0xF020, SC_MINIMIZE. Returning true for it keeps the window from also being
      // minimized the default way.
      if ((wp & 0xFFF0) != SC_MINIMIZE) return false;
      main_.MinimizeToTrayClick();
      return true;
    case shell::TFetchora::kTrayMessage:
      // The rest of the chain sees the tray message before the menu opens, because the menu may
      // hold this call up until it closes. lParam carries the mouse message.
      result = DefSubclassProc(mainHwnd_, msg, wp, lp);
      // A disabled tray icon (during an update) opens no menu.
      if (lp == WM_RBUTTONDOWN && main_.trayEnabled()) trayMenu();
      return true;
    case kRunShortcut:
      runShortcut(wp);
      return true;
    case WM_DPICHANGED:
      // The high word is the new DPI, and lParam points to the window rectangle Windows suggests
      // for it.
      rescale(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return true;
    case WM_SIZE:
      // A minimized window has no useful client area to lay the controls out in, so the last
      // layout stays.
      if (wp != SIZE_MINIMIZED) relayout();
      return false;
    case WM_SHOWWINDOW:
      // Only the first showing centres the window; after that it reappears where the user left it.
      if (wp && !centred_) {
        centred_ = true;
        centre();
      }
      return false;
    default:
      return false;
  }
}

void MainFormView::centre() {
  RECT r{}, area{};
  GetWindowRect(mainHwnd_, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // Half of the room left over goes before the window: in a work area from 0 to 1920, a window 800
  // wide starts at 560. The work area leaves out the taskbar.
  const int x = area.left + (area.right - area.left - (r.right - r.left)) / 2;
  const int y = area.top + (area.bottom - area.top - (r.bottom - r.top)) / 2;
  SetWindowPos(mainHwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainFormView::onCommand(HWND src, UINT code) {
  ViewItem* item = itemOf(src);
  // While applying_ is set the view itself is writing to the controls, and the notifications this
  // causes must not count as the user's input.
  if (!item || applying_) return;
  shell::Control& c = *item->control;
  // Folder edits and check groups have two windows that share one item; this tells the button or
  // check box from the main window.
  const bool extra = src == item->extra;
  const bool clicked = code == BN_CLICKED || code == BN_DOUBLECLICKED;
  switch (c.kind()) {
    case K::Button:
      if (code == BN_CLICKED) form_.userClick(c);
      return;
    case K::CheckBox:
      // A second quick click can arrive as BN_DOUBLECLICKED. Counting it as a click keeps fast
      // clicking from losing a toggle.
      if (clicked) form_.userClick(c);
      if (code == BN_SETFOCUS) form_.userEnter(c);
      return;
    case K::CheckGroup:
      if (extra && clicked) form_.userClick(c);
      return;
    case K::FolderEdit:
      if (extra && code == BN_CLICKED) form_.userClick(c);
      if (!extra && code == EN_SETFOCUS) form_.userEnter(c);
      return;
    case K::Edit:
    case K::PlainEdit:
    case K::Memo:
      if (code == EN_SETFOCUS) form_.userEnter(c);
      // False from the form means that it did not take the text, and resync then puts its own
      // value back into the edit.
      if (code == EN_CHANGE && !form_.userEditText(c, windowText(src))) resync(*item);
      return;
    case K::ComboBox:
      if (code == CBN_SETFOCUS) form_.userEnter(c);
      if (code == CBN_SELCHANGE) {
        // The index is CB_ERR (-1) when nothing is selected and goes to the form as it is.
        const auto index = static_cast<int>(SendMessageW(src, CB_GETCURSEL, 0, 0));
        if (!form_.userSelect(c, index)) resync(*item);
      }
      return;
    case K::Label:
    case K::Image:
      if (code == STN_CLICKED) form_.userClick(c);
      if (code == STN_DBLCLK) form_.userDoubleClick(c);
      return;
    default:
      return;
  }
}

// Puts the logic's state back into a control the user changed in vain.
void MainFormView::resync(ViewItem& item) {
  // Setting an edit's text makes it send EN_CHANGE at once, within the call. The flag makes
  // onCommand ignore that; without it the write would come back as an edit by the user.
  applying_ = true;
  setText(item);
  setIndex(item);
  setTime(item);
  applying_ = false;
}

bool MainFormView::onNotify(const NMHDR& hdr, LRESULT& result) {
  // The grid answers for all its notifications itself, even while applying_ is set.
  if (grid_ && hdr.hwndFrom == grid_->hwnd()) return grid_->onNotify(hdr, result);
  ViewItem* item = itemOf(hdr.hwndFrom);
  if (!item || applying_) return false;
  shell::Control& c = *item->control;
  if (c.kind() == K::PageControl && hdr.code == TCN_SELCHANGE) {
    // The page control's items are the names of its sheets in tab order, so tab 1 stands for the
    // control named names[1]. With no tab selected the index is -1 and no sheet is clicked.
    const auto index = static_cast<int>(SendMessageW(hdr.hwndFrom, TCM_GETCURSEL, 0, 0));
    const auto& names = c.items();
    if (index >= 0 && index < static_cast<int>(names.size()))
      if (shell::Control* sheet = form_.find(names[index])) form_.userClick(*sheet);
    showActivePage();
    return true;
  }
  if (c.kind() == K::TimePicker && hdr.code == DTN_DATETIMECHANGE) {
    const auto& change = reinterpret_cast<const NMDATETIMECHANGE&>(hdr);
    // Only a valid time is passed on, as text with two digits for each part: 7:05:09 becomes
    // "07:05:09".
    if (change.dwFlags == GDT_VALID && !form_.userEditText(c, clockText(change.st))) resync(*item);
    return true;
  }
  if (c.kind() == K::Link && (hdr.code == NM_CLICK || hdr.code == NM_RETURN)) {
    // Without a click handler, the link's own text is the address to open.
    if (c.hasHandler(shell::ControlEvent::Click))
      form_.userClick(c);
    else
      openAddress(mainHwnd_, c.text());
    return true;
  }
  return false;
}

HBRUSH MainFormView::ctlColor(HDC dc, HWND child) {
  ViewItem* item = itemOf(child);
  // Set before the lookup, so that a child without an item also gets white behind its text,
  // matching the brush.
  SetBkColor(dc, RGB(255, 255, 255));
  if (!item) return white_.get();
  shell::Control& c = *item->control;
  const shell::Font font = EffectiveFont(c);
  if (font.Color) SetTextColor(dc, toColorRef(*font.Color));
  // Disabled and read-only fields and lists share one colour; the lists ask
  // for it with WM_CTLCOLORSTATIC while they are disabled.
  const bool field = IsTextEdit(c.kind()) || c.kind() == K::ComboBox || c.kind() == K::TimePicker;
  // A read-only folder edit stays white and turns grey only when disabled; the other kinds of
  // field turn grey in both cases.
  const bool greyEdit = field && (!c.enabledInTree() || (c.readOnly() && c.kind() != K::FolderEdit));
  if (greyEdit) {
    // The brush fills the field, but the area behind the letters takes the device context's
    // colour, so both have to be set.
    SetBkColor(dc, RGB(247, 247, 247));
    return readOnly_.get();
  }
  SetBkMode(dc, c.kind() == K::CheckBox || c.kind() == K::CheckGroup || c.kind() == K::Label ? TRANSPARENT
                                                                                             : OPAQUE);
  return white_.get();
}

bool MainFormView::drawItem(const DRAWITEMSTRUCT& di) {
  // Comes before the lookup because for menus hwndItem holds a menu handle, not a window.
  if (di.CtlType == ODT_MENU) {
    DrawMenuItem(di, fonts_.get(EffectiveFont(form_.root())));
    return true;
  }
  ViewItem* item = itemOf(di.hwndItem);
  if (!item) return false;
  if (di.CtlType == ODT_TAB) {
    PaintTab(di, fonts_.get(EffectiveFont(*item->control)));
    return true;
  }
  if (di.CtlType == ODT_STATIC) {
    PaintLabelLines(di, *item->control, fonts_.get(EffectiveFont(*item->control)));
    return true;
  }
  if (di.CtlType == ODT_BUTTON) {
    PaintPlanButton(di, *item->control, fonts_.get(EffectiveFont(*item->control)), dpi_);
    return true;
  }
  return false;
}

// The chosen item's own handler, else its action, else what the tray's
// fixed items do.
void MainFormView::runMenuItem(shell::Control& item) {
  // The first branch that fits wins, so an item with a click handler or a found action never
  // reaches the tests by name or hint.
  if (item.hasHandler(shell::ControlEvent::Click)) {
    form_.userClick(item);
  } else if (shell::Control* action = item.action().empty() ? nullptr : form_.find(item.action())) {
    form_.userClick(*action);
  } else if (item.name() == "TrayShowHide") {
    main_.ShowHidleExecute();
  } else if (item.name() == "TrayExit") {
    main_.ExitMenuClick();
  } else if (item.name() == "BtnClearDB") {
    main_.recordsAction("clear");
  } else if (item.name() == "BtnExportGrid") {
    // The export window lives only until this branch ends, so the records view must be done with
    // it when the call returns.
    ExportWindow window(mainHwnd_);
    if (store::RecordsView* view = main_.recordsView()) view->BtnExportGridClick(window);
  } else if (item.hint().starts_with("http")) {
    openAddress(mainHwnd_, item.hint());
  }
}

void MainFormView::trayMenu() {
  shell::Control* item = TrackFormMenu(form_, "TrayMenu", mainHwnd_, true);
  // An update may have begun while the menu was open.
  if (item && main_.trayEnabled()) runMenuItem(*item);
}

void MainFormView::gridMenu() {
  if (shell::Control* item = TrackFormMenu(form_, "GridMenu", mainHwnd_, false)) runMenuItem(*item);
}

}  // namespace fetchora::win32::view
