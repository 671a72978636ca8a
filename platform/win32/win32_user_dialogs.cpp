/*
 * Shows the system's modal dialogs and the program's input box and turns their answers into UTF-8.
 * Each method converts its arguments to wide strings that live until the dialog has returned, runs
 * the dialog, and calls rethrowParked before it uses the answer, so a parked exception wins over
 * the user's choice. An empty optional means that there is no result, whether the dialog was
 * cancelled or failed.
 */
#include "platform/win32/win32_user_dialogs.h"

#include <windows.h>
// After windows.h:
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/input_box.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_library.h"

namespace fetchora::win32 {

namespace {

// The Save dialog's file-name buffer, in code units.
constexpr std::size_t kFileNameBuffer = 32768;

// "description\0pattern\0...\0\0", as OPENFILENAMEW takes it.
std::wstring filterText(const std::vector<platform::FileFilter>& filters) {
  std::wstring text;
  for (const auto& f : filters) {
    text += toWide(f.description);
    // The zero is appended as a character, since appending it as a string literal would add
    // nothing. One filter "All files" with "*.*" gives: All files, zero, *.*, zero, zero.
    text += L'\0';
    text += toWide(f.pattern);
    text += L'\0';
  }
  text += L'\0';
  return text;
}

std::wstring withoutLeadingDot(const std::string& ext) {
  // The dialog wants the extension without its dot: ".txt" becomes "txt" and ".tar.gz" becomes
  // "tar.gz", as only the first character is looked at.
  return toWide(!ext.empty() && ext.front() == '.' ? ext.substr(1) : ext);
}

// Selects the start folder once the dialog is up.
int CALLBACK browseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  const auto* folder = reinterpret_cast<const std::wstring*>(data);
  if (message == BFFM_INITIALIZED && !folder->empty()) {
    // TRUE says that the last argument is a path and not an item list.
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder->c_str()));
  }
  return 0;
}

}  // namespace

int Win32UserDialogs::messageBox(platform::Hwnd owner, const std::string& text, const std::string& caption,
                                 std::uint32_t flags) {
  const int answer = MessageBoxW(toHwnd(owner), toWide(text).c_str(), toWide(caption).c_str(), flags);
  procErrors_.rethrowParked();
  return answer;
}

std::optional<platform::SaveDialogResult> Win32UserDialogs::saveFile(
    platform::Hwnd owner, const std::string& title, const std::vector<platform::FileFilter>& filters,
    const std::string& defaultExt, const std::string& fileName) {
  const std::wstring wTitle = toWide(title);
  const std::wstring wFilter = filterText(filters);
  const std::wstring wExt = withoutLeadingDot(defaultExt);
  std::vector<wchar_t> file(kFileNameBuffer, L'\0');
  // One unit stays free: a name of 32768 units or more is cut to 32767, and the buffer still ends
  // in a zero.
  const std::wstring initial = toWide(fileName).substr(0, kFileNameBuffer - 1);
  std::copy(initial.begin(), initial.end(), file.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = toHwnd(owner);
  ofn.lpstrFilter = filters.empty() ? nullptr : wFilter.c_str();
  // Filters are counted from 1, here and in the index returned with the result.
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = nullIfEmpty(wTitle);
  ofn.lpstrDefExt = nullIfEmpty(wExt);
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // The common dialogs' library (and the printing one it loads) only for
  // the dialog, not for the program's whole run.
  const Win32Library dialogs(L"comdlg32.dll");
  const BOOL chosen = dialogs.entry<decltype(GetSaveFileNameW)>("GetSaveFileNameW")(&ofn);
  procErrors_.rethrowParked();
  if (!chosen) return std::nullopt;
  return platform::SaveDialogResult{toUtf8(file.data()), static_cast<int>(ofn.nFilterIndex)};
}

std::optional<std::string> Win32UserDialogs::browseFolder(platform::Hwnd owner, const std::string& caption,
                                                          const std::string& startFolder) {
  // The caption is the line above the folder tree; the window keeps the
  // system's own title.
  const std::wstring text = toWide(caption);
  const std::wstring folder = toWide(startFolder);
  BROWSEINFOW info{};
  info.hwndOwner = toHwnd(owner);
  info.lpszTitle = nullIfEmpty(text);
  // BIF_NEWDIALOGSTYLE needs COM initialised on the calling thread as a single-threaded apartment.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = &browseCallback;
  // The callback gets the address of this local string, which is still alive because
  // SHBrowseForFolderW returns only after the dialog has closed.
  info.lParam = reinterpret_cast<LPARAM>(&folder);
  UniquePidl chosen(SHBrowseForFolderW(&info));
  procErrors_.rethrowParked();
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  // Fails for a choice that has no file-system path, which then counts as no result.
  if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
  return toUtf8(path);
}

std::optional<std::string> Win32UserDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                                      const std::string& defaultText) {
  // The owner is the calling thread's active window, or none when that thread has no active
  // window.
  const auto text = runInputBox(GetActiveWindow(), toWide(caption), toWide(prompt), toWide(defaultText));
  procErrors_.rethrowParked();
  if (!text) return std::nullopt;
  return toUtf8(*text);
}

}  // namespace fetchora::win32
