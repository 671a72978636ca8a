/*
 * Runs a modal dialog and hands its text back through a state object on the caller's stack.
 * runInputBox passes the state's address as the creation parameter, and the dialog procedure keeps
 * it in DWLP_USER, fills the controls from it and writes the edited text back on OK. The box is
 * modal, so the state outlives every use of it.
 */
#include "platform/win32/input_box.h"

#include <vector>

#include "platform/win32/dialog_template.h"

namespace fetchora::win32 {

namespace {

constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;

// The caption and prompt are borrowed from runInputBox's arguments. `text` goes in as the default
// and comes out as the answer.
struct InputBoxState {
  const std::wstring& caption;
  const std::wstring& prompt;
  std::wstring text;
};

// Laid out with margins of 7 units: 7 + 206 + 7 makes the width of 220, and the Cancel button ends
// at 163 + 50 = 213. Items are created in this order, which is also the tab order.
DialogTemplate inputBoxTemplate() {
  DialogTemplate t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 220, 66, L"MS Shell Dlg",
                   9);
  t.add({ControlClass::Static, kPromptId, SS_LEFT | SS_NOPREFIX, 7, 7, 206, 10, L""});
  t.add({ControlClass::Edit, kEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 20, 206, 14, L""});
  t.add({ControlClass::Button, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 44, 50, 14, L"确定"});
  t.add({ControlClass::Button, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 163, 44, 50, 14, L"取消"});
  return t;
}

std::wstring editText(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kEditId);
  // One more than the length, for the terminating null: "abc" needs 4 cells, and GetWindowTextW
  // then returns 3.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  const int len = GetWindowTextW(edit, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), static_cast<std::size_t>(len > 0 ? len : 0));
}

void initInputBox(HWND dialog, const InputBoxState& state) {
  SetWindowTextW(dialog, state.caption.c_str());
  SetDlgItemTextW(dialog, kPromptId, state.prompt.c_str());
  SetDlgItemTextW(dialog, kEditId, state.text.c_str());
  // Selects the whole default text, so that typing replaces it.
  SendDlgItemMessageW(dialog, kEditId, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK inputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_INITDIALOG. That case therefore uses lParam, as this
  // value was read before the pointer was stored.
  auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      initInputBox(dialog, *reinterpret_cast<InputBoxState*>(lParam));
      return TRUE;  // focus to the edit, the first control with a tab stop
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && state) {
        state->text = editText(dialog);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // The dialog manager also sends IDCANCEL for Esc and for the caption's close button.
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

std::optional<std::wstring> runInputBox(HWND owner, const std::wstring& caption, const std::wstring& prompt,
                                        const std::wstring& defaultText) {
  InputBoxState state{caption, prompt, defaultText};
  const DialogTemplate dialog = inputBoxTemplate();
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                                 &inputBoxProc, reinterpret_cast<LPARAM>(&state));
  // Also covers a dialog that could not be created, where the call returns 0 or -1; callers see
  // that as a cancel.
  if (answer != IDOK) return std::nullopt;
  return state.text;
}

}  // namespace fetchora::win32
