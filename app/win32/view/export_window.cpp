#include "app/win32/view/export_window.h"

#include "platform/win32/dialog_template.h"

namespace fetchora::win32::view {

namespace {

constexpr WORD kNoteId = 100;
constexpr WORD kBtnAuthId = IDOK;

// System menu only: no minimise or maximise box, no resizing.
DialogTemplate exportTemplate() {
  DialogTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 80, L"MS Shell Dlg", 9);
  t.add({ControlClass::Static, kNoteId, SS_CENTER | SS_NOPREFIX, 10, 16, 180, 12,
         L"接收记录将导出为表格文件。"});
  t.add({ControlClass::Button, kBtnAuthId, BS_DEFPUSHBUTTON | WS_TABSTOP, 55, 46, 90, 18, L"确定导出Excel"});
  return t;
}

// Centred on the owner (the main window), kept on its screen.
void centreOn(HWND dialog, HWND owner) {
  RECT d{}, o{};
  GetWindowRect(dialog, &d);
  GetWindowRect(owner, &o);
  const int x = o.left + ((o.right - o.left) - (d.right - d.left)) / 2;
  const int y = o.top + ((o.bottom - o.top) - (d.bottom - d.top)) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK exportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextW(dialog, L"导出EXCEL");
      centreOn(dialog, reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_COMMAND:
      // BtnAuthClick, and the close box: the window closes either way.
      if (LOWORD(wParam) == kBtnAuthId || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ExportWindow::showModal() {
  const DialogTemplate t = exportTemplate();
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner_, &exportProc,
                          reinterpret_cast<LPARAM>(owner_));
}

}  // namespace fetchora::win32::view
