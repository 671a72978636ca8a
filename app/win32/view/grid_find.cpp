/*
 * Searches the rows behind a list view through a small modal dialog. RunGridFind keeps a FindState
 * on its stack and hands its address to findProc, which stores it in the dialog's user data.
 * Pressing the default button runs findNext: it reads the typed text, asks the list for its
 * selected row and lets NextRowWith choose the row to select and scroll to. The dialog stays open
 * after a hit or a miss and ends on IDCANCEL, so repeated presses step through the matches.
 */
#include "app/win32/view/grid_find.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/dialog_template.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

constexpr WORD kLabelId = 100;
constexpr WORD kTextId = 101;

struct FindState {
  HWND list;
  const GridRows& rows;
};

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool holds(const std::string& cell, const std::string& text) {
  // Folding touches A to Z alone, so the bytes of multi-byte UTF-8 characters must match exactly.
  auto it = std::search(cell.begin(), cell.end(), text.begin(), text.end(),
                        [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
  return it != cell.end();
}

DialogTemplate findTemplate() {
  DialogTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 230, 48, L"MS Shell Dlg", 9);
  t.add({ControlClass::Static, kLabelId, SS_LEFT | SS_NOPREFIX, 7, 9, 44, 10, L"查找内容："});
  t.add({ControlClass::Edit, kTextId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 52, 7, 112, 13, L""});
  t.add({ControlClass::Button, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 170, 6, 54, 14, L"查找下一个"});
  t.add({ControlClass::Button, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 170, 26, 54, 14, L"取消"});
  return t;
}

std::string textOf(HWND edit) {
  // One character more than the length, for the terminator GetWindowTextW writes; the resize below
  // cuts the string back to what was really copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  const int len = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(len, 0)));
  return toUtf8(text);
}

void findNext(HWND dialog, const FindState& state) {
  const std::string text = textOf(GetDlgItem(dialog, kTextId));
  const auto selected =
      static_cast<int>(SendMessageW(state.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  const auto current = selected < 0 ? std::nullopt : std::optional<std::size_t>(selected);
  const auto row = NextRowWith(state.rows, current, text);
  if (!row) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  const auto index = static_cast<int>(*row);
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(state.list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  SendMessageW(state.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

INT_PTR CALLBACK findProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<FindState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, L"查找");
      // Beside the grid's top right corner, so the rows stay in sight.
      RECT list{}, own{};
      GetWindowRect(reinterpret_cast<FindState*>(lParam)->list, &list);
      GetWindowRect(dialog, &own);
      SetWindowPos(dialog, nullptr, list.right - (own.right - own.left), list.top - (own.bottom - own.top), 0,
                   0, SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    }
    case WM_COMMAND:
      // The user data stays null until WM_INITDIALOG stores the pointer, hence the test of state.
      if (LOWORD(wParam) == IDOK && state) {
        findNext(dialog, *state);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::size_t> NextRowWith(const GridRows& rows, std::optional<std::size_t> current,
                                       const std::string& text) {
  if (text.empty() || rows.empty()) return std::nullopt;
  const std::size_t start = current ? *current + 1 : 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With 5 rows and row 4 current, start is 5 and the first row tried is 5 % 5 = 0. The current
    // row comes last, so it is found again when it is the sole match.
    const std::size_t row = (start + i) % rows.size();
    for (const std::string& cell : rows[row])
      if (holds(cell, text)) return row;
  }
  return std::nullopt;
}

void RunGridFind(HWND owner, HWND list, const GridRows& rows) {
  FindState state{list, rows};
  const DialogTemplate t = findTemplate();
  // The call returns once the dialog has ended, so the local state and the rows it refers to
  // outlive every use by findProc.
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, &findProc,
                          reinterpret_cast<LPARAM>(&state));
}

}  // namespace fetchora::win32::view
