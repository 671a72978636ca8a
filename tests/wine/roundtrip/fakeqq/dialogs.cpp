/*
 * Opens the system's Save and folder dialogs and blocks until the user ends them. Each ask
 * function keeps a DialogState on its stack and passes its address through the dialog's custom
 * data to a hook or callback, which is sound because the call returns only after the dialog is
 * gone. The hooks stop at kill points when the dialog is made and hold on the journal when it is
 * confirmed. The folder dialog also needs its window procedure replaced, to read the path box
 * before the dialog closes.
 */
#include "fakeqq/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "platform/win32/com.h"

namespace fakeqq {

namespace {

// The folder dialog's path box (BIF_EDITBOX).
constexpr int kFolderEditId = 0x3745;
constexpr const wchar_t* kOldProcProp = L"FakeQQOldProc";
constexpr const wchar_t* kStateProp = L"FakeQQState";

// Holds references, so the journal and the request must outlive the dialog call.
struct DialogState {
  Journal& journal;
  const DialogRequest& request;
  std::wstring typed;  // the folder dialog's path box when it was confirmed
};

// The dialog was made: at an armed kill point of its kind the client stops.
bool killPointAt(const DialogRequest& request, KillPoints::Kind kind) {
  return request.kills && request.kills->armed(kind, request.chat);
}

// --- Save as ----------------------------------------------------------------

UINT_PTR CALLBACK saveHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* ofn = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    // Later messages do not bring the OPENFILENAMEW in lParam, so the state's address is kept on
    // the hook's own window.
    SetWindowLongPtrW(child, GWLP_USERDATA, static_cast<LONG_PTR>(ofn->lCustData));
    const auto* state = reinterpret_cast<const DialogState*>(ofn->lCustData);
    if (killPointAt(state->request, KillPoints::Kind::SaveAs)) {
      // The caption the program looks for, before the dialog stops.
      SetWindowTextW(GetParent(child), ofn->lpstrTitle);
      state->request.kills->holdHere();
    }
    return TRUE;
  }
  // CDN_FILEOK comes after the user confirms but while the dialog is still on screen, so the hold
  // shows it filled in.
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_FILEOK) {
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(child, GWLP_USERDATA));
    if (state) state->journal.hold(state->request.holdName);
    SetWindowLongPtrW(child, DWLP_MSGRESULT, 0);  // accept
    return TRUE;
  }
  return FALSE;
}

// --- Browse for folder ------------------------------------------------------

LRESULT CALLBACK folderDialogProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  // Read before anything else, since WM_NCDESTROY removes the property and the old procedure must
  // still get that message.
  const auto old = reinterpret_cast<WNDPROC>(GetPropW(h, kOldProcProp));
  // The path box is read before the old procedure sees OK and closes the dialog. A cancelled
  // dialog leaves typed empty.
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    auto* state = reinterpret_cast<DialogState*>(GetPropW(h, kStateProp));
    if (state) {
      wchar_t text[MAX_PATH * 2] = {};
      GetDlgItemTextW(h, kFolderEditId, text, MAX_PATH * 2);
      state->typed = text;
      state->journal.hold(state->request.holdName);
    }
  }
  if (message == WM_NCDESTROY) {
    RemovePropW(h, kOldProcProp);
    RemovePropW(h, kStateProp);
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return CallWindowProcW(old, h, message, wParam, lParam);
}

int CALLBACK folderCallback(HWND h, UINT message, LPARAM, LPARAM data) {
  if (message != BFFM_INITIALIZED) return 0;
  auto* state = reinterpret_cast<DialogState*>(data);
  // Chinese Windows captions this dialog "浏览文件夹".
  SetWindowTextW(h, L"浏览文件夹");
  if (GetParent(h) != state->request.owner) {
    // Wine's dialog is an owned window without WS_POPUP, so GetParent does
    // not name its owner as on Windows.
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    // For a popup GetParent names the owner, so with this style a look from outside finds the chat
    // window.
    SetWindowLongPtrW(h, GWL_STYLE, style | WS_POPUP);
    state->journal.event(L"", L"folder dialog: made a popup, its owner was not its parent");
  }
  if (!state->request.startFolder.empty())
    SendMessageW(h, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(state->request.startFolder.c_str()));
  // Both properties must be there before the procedure is replaced, as folderDialogProc calls the
  // old one for each message.
  SetPropW(h, kStateProp, state);
  SetPropW(h, kOldProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(h, GWLP_WNDPROC)));
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&folderDialogProc));
  if (killPointAt(state->request, KillPoints::Kind::Folder)) state->request.kills->holdHere();
  return 0;
}

// Accepts a drive path such as "D:\in" or "D:/in". "D:" is too short and "\\host\x" has no colon,
// so for these askFolder() uses the selected folder.
bool isAbsolute(const std::wstring& p) {
  return p.size() >= 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/');
}

}  // namespace

std::optional<std::wstring> askSaveAs(Journal& journal, const DialogRequest& request) {
  DialogState state{journal, request, {}};
  std::vector<wchar_t> file(MAX_PATH * 2, L'\0');
  // At most 519 of the 520 characters are copied, so a long name is cut and the buffer keeps its
  // closing zero.
  request.offeredName.copy(file.data(), file.size() - 1);
  // The list must end in two zeros: one is written here, the literal adds the other.
  static const wchar_t kFilter[] = L"所有文件 (*.*)\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = request.owner;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = request.startFolder.c_str();
  ofn.lpstrTitle = L"另存为";
  // OFN_NOCHANGEDIR matters because the journal's folder may be relative, as its default "." is,
  // and must stay the same place.
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
              OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  ofn.lpfnHook = &saveHook;
  ofn.lCustData = reinterpret_cast<LPARAM>(&state);
  if (!GetSaveFileNameW(&ofn)) return std::nullopt;
  return std::wstring(file.data());
}

std::optional<std::wstring> askFolder(Journal& journal, const DialogRequest& request) {
  DialogState state{journal, request, {}};
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW bi{};
  bi.hwndOwner = request.owner;
  bi.pszDisplayName = display;
  bi.lpszTitle = L"请选择保存的文件夹";
  // BIF_NEWDIALOGSTYLE needs OLE initialized on this thread, which main.cpp's OleSession does.
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  bi.lpfn = &folderCallback;
  bi.lParam = reinterpret_cast<LPARAM>(&state);
  fetchora::win32::UniquePidl chosen(SHBrowseForFolderW(&bi));
  // Cancelling gives nothing, whatever the path box held.
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const bool selected = SHGetPathFromIDListW(chosen.get(), path) != 0;
  journal.event(L"", L"folder dialog: typed " + state.typed + L" | selected " + path);
  // A full path typed into the path box is the answer, as on Windows.
  if (isAbsolute(state.typed)) return state.typed;
  if (!selected) return std::nullopt;
  return std::wstring(path);
}

}  // namespace fakeqq
