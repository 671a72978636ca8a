// fakeqq.exe: a test client that shows QQ's windows as the receiving program
// expects them. Started as QQ.exe:
//   fakeqq.exe SCRIPT --out DIR [--hold-ms N] [--receive-folder DIR]
// Also a small probe for the stage script, printing "left top width height"
// of the first window of a class (or of its first descendant of a class):
//   fakeqq.exe --rect CLASS [CHILD_CLASS]
// and a list of the visible top-level windows, for a look at a failed run:
//   fakeqq.exe --windows
// and the texts of a window's children (the program's diagnostics panes):
//   fakeqq.exe --texts CLASS
// and, to keep that window out of the screenshots while it collects lines:
//   fakeqq.exe --show CLASS minimise|restore
#include <windows.h>
// After windows.h:
#include <ole2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fakeqq/journal.h"
#include "fakeqq/qq_world.h"
#include "fakeqq/script.h"
#include "platform/win32/utf.h"

namespace {

using namespace fakeqq;

struct ChildSearch {
  const wchar_t* className;
  HWND found;
};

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
    h = search.found;
  }
  RECT r{};
  if (!h || !GetWindowRect(h, &r)) return 1;
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}

// One line per visible top-level window: handle, class, title, owner, rectangle.
int listWindows() {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    wchar_t cls[256] = {}, title[256] = {};
    GetClassNameW(h, cls, 256);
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
  SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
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
  ShowWindowAsync(h, how == L"minimise" ? SW_MINIMIZE : SW_RESTORE);
  return 0;
}

class OleSession {
 public:
  OleSession() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleSession() {
    if (ok_) OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;

 private:
  bool ok_;
};

int runClient(const std::vector<std::wstring>& args) {
  std::wstring script, out = L".", receive = L"C:\\users\\Public\\Documents\\Tencent Files";
  DWORD holdMs = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == L"--out" && more)
      out = args[++i];
    else if (args[i] == L"--hold-ms" && more)
      holdMs = static_cast<DWORD>(std::stoul(args[++i]));
    else if (args[i] == L"--receive-folder" && more)
      receive = args[++i];
    else
      script = args[i];
  }
  OleSession ole;  // an apartment for the accessibility objects and the folder dialog
  Journal journal(out, holdMs);
  QqWorld world(journal, readScript(script), receive);
  world.start();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv, argv + argc);
  if (args.size() == 2 && args[1] == L"--windows") return listWindows();
  if (args.size() == 4 && args[1] == L"--show") return showWindow(args[2], args[3]);
  if (args.size() == 3 && args[1] == L"--texts") return printTexts(args[2]);
  if (args.size() >= 3 && args[1] == L"--rect") return printRect(args[2], args.size() > 3 ? args[3] : L"");
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: fakeqq SCRIPT --out DIR [--hold-ms N] [--receive-folder DIR]\n");
    return 2;
  }
  try {
    return runClient(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fakeqq: %s\n", e.what());
    return 1;
  }
}
