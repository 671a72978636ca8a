/*
 * Answers one question about the desktop per run. runProbe picks a probe from the arguments, and
 * the probe finds its window by class, or walks all top-level windows, and prints what it sees to
 * stdout. The probes share no state. Their result is the exit code: 1 when the window was not
 * found, while an empty optional tells the caller that no probe was asked for.
 */
#include "fakeqq/probes.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/utf.h"

namespace fakeqq {

namespace {

struct ChildSearch {
  const wchar_t* className;
  HWND found;
};

// EnumChildWindows also visits grandchildren, so the match may sit at any depth. FALSE ends the
// walk, which keeps the first match.
BOOL CALLBACK findChild(HWND h, LPARAM lParam) {
  auto* search = reinterpret_cast<ChildSearch*>(lParam);
  wchar_t cls[256] = {};
  GetClassNameW(h, cls, 256);
  if (wcscmp(cls, search->className) != 0) return TRUE;
  search->found = h;
  return FALSE;
}

int printRect(const std::wstring& cls, const std::wstring& childCls) {
  HWND h = FindWindowW(cls.c_str(), nullptr);
  if (h && !childCls.empty()) {
    ChildSearch search{childCls.c_str(), nullptr};
    EnumChildWindows(h, &findChild, reinterpret_cast<LPARAM>(&search));
    // Null when no child matched, so a missing child gives exit code 1 and not the parent's
    // rectangle.
    h = search.found;
  }
  RECT r{};
  if (!h || !GetWindowRect(h, &r)) return 1;
  // Edges become a size here: left 20, right 640 prints a width of 620.
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}

// One line per visible top-level window: handle, class, title, owner, rectangle.
int listWindows() {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    wchar_t cls[256] = {}, title[256] = {};
    GetClassNameW(h, cls, 256);
    // For another program's window this reads the stored caption without sending a message, so a
    // hung program cannot block the list.
    GetWindowTextW(h, title, 256);
    RECT r{};
    GetWindowRect(h, &r);
    const std::string line = fetchora::win32::toUtf8(cls) + "|" + fetchora::win32::toUtf8(title);
    std::printf("%llu|%s|%llu|%ld %ld %ld %ld%s\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h)), line.c_str(),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetParent(h))), r.left, r.top,
                r.right - r.left, r.bottom - r.top, IsIconic(h) ? " minimised" : "");
  }
  return 0;
}

BOOL CALLBACK printChildText(HWND h, LPARAM) {
  wchar_t cls[256] = {};
  GetClassNameW(h, cls, 256);
  DWORD_PTR length = 0;
  // WM_GETTEXT is sent because GetWindowTextW cannot read a control in another process. The
  // timeout of two seconds keeps a hung program from blocking the probe.
  SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
  // One more than the length, for the terminating null that WM_GETTEXT counts in its buffer size.
  std::vector<wchar_t> text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      2000, &copied);
  std::printf("== %s\n%s\n", fetchora::win32::toUtf8(cls).c_str(),
              fetchora::win32::toUtf8(std::wstring_view(text.data(), copied)).c_str());
  return TRUE;
}

// The text of every child window of the first window of a class.
int printTexts(const std::wstring& cls) {
  HWND h = FindWindowW(cls.c_str(), nullptr);
  if (!h) return 1;
  EnumChildWindows(h, &printChildText, 0);
  return 0;
}

// Minimises or restores the first window of a class (another program's too).
int showWindow(const std::wstring& cls, const std::wstring& how) {
  HWND h = FindWindowW(cls.c_str(), nullptr);
  if (!h) return 1;
  // Only queues the change, so exit code 0 does not mean the window has changed yet. Any word but
  // "minimise" restores.
  ShowWindowAsync(h, how == L"minimise" ? SW_MINIMIZE : SW_RESTORE);
  return 0;
}

}  // namespace

// args[0] is the program's own name, so the size counts it too: "--rect CLASS" makes 3.
std::optional<int> runProbe(const std::vector<std::wstring>& args) {
  if (args.size() == 4 && args[1] == L"--show") return showWindow(args[2], args[3]);
  if (args.size() == 3 && args[1] == L"--texts") return printTexts(args[2]);
  if (args.size() == 2 && args[1] == L"--windows") return listWindows();
  if (args.size() >= 3 && args[1] == L"--rect") return printRect(args[2], args.size() > 3 ? args[3] : L"");
  return std::nullopt;
}

}  // namespace fakeqq
