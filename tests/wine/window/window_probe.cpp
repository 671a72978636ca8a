// window-probe: what the window stage needs to see of Fetchora from outside.
//
//   window-probe wait CLASS TITLE SECONDS     a top-level window appears
//   window-probe gone CLASS TITLE SECONDS     no such window is left
//   window-probe dump CLASS TITLE             the window and every child
//   window-probe press CLASS TITLE BUTTON [TEXT]
//                                             clicks a button of the window
//                                             (with TEXT: of the first such
//                                             window that shows TEXT)
//   window-probe settext CLASS TITLE ID TEXT  sets a child's text (by id)
//   window-probe list - -                     every visible top-level window
//   window-probe post CLASS TITLE MSG WP LP   posts a message to the window
//   window-probe clipboard - -                the clipboard's text, one line
//   window-probe headers CLASS TITLE          the columns of the window's first
//                                             list view, "INDEX|LEFT|WIDTH"
//                                             each (screen coordinates)
//   window-probe serve                        the commands above, one a line
//                                             on stdin (arguments split by
//                                             tabs), each answered by its
//                                             output and "@@end CODE"
//
// CLASS or TITLE "-" matches any. A dump prints one line per window:
//   depth|class|text|enabled|visible|checked|left|top|width|height|extra
// with screen coordinates; "extra" is a list view's rows and selected row,
// a tab control's chosen tab, a top-level window's client area as
// "client=LEFT,TOP,WIDTH,HEIGHT" in screen coordinates. Texts are UTF-8, line breaks as "\n".
#include <windows.h>
// After windows.h:
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// The system calls enumeration callbacks with its own calling convention
// (stdcall on 32-bit Windows), which a lambda's function pointer lacks:
// EnumProc passes a lambda without captures through a function that has it.
template <typename Lambda>
BOOL CALLBACK CallLambda(HWND h, LPARAM lp) {
  return Lambda{}(h, lp);
}
template <typename Lambda>
WNDENUMPROC EnumProc(Lambda) {
  return &CallLambda<Lambda>;
}

std::wstring textOf(HWND h) {
  wchar_t buffer[4096] = {};
  SendMessageTimeoutW(h, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
  return buffer;
}

std::wstring classOf(HWND h) {
  wchar_t buffer[256] = {};
  GetClassNameW(h, buffer, 256);
  return buffer;
}

void print(const std::wstring& line) {
  std::wstring escaped;
  for (wchar_t c : line) {
    if (c == L'\r') continue;
    if (c == L'\n')
      escaped += L"\\n";
    else
      escaped += c;
  }
  escaped += L'\n';
  const int n = WideCharToMultiByte(CP_UTF8, 0, escaped.c_str(), static_cast<int>(escaped.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, escaped.c_str(), static_cast<int>(escaped.size()), out.data(), n, nullptr,
                      nullptr);
  fwrite(out.data(), 1, out.size(), stdout);
}

struct Match {
  const wchar_t* cls;
  const wchar_t* title;
  bool hiddenToo;
  HWND found = nullptr;
};

bool matches(HWND h, const Match& m) {
  if (std::wcscmp(m.cls, L"-") != 0 && classOf(h) != m.cls) return false;
  if (std::wcscmp(m.title, L"-") != 0 && textOf(h) != m.title) return false;
  return true;
}

BOOL CALLBACK findTop(HWND h, LPARAM lp) {
  auto* m = reinterpret_cast<Match*>(lp);
  if (!m->hiddenToo && !IsWindowVisible(h)) return TRUE;
  if (!matches(h, *m)) return TRUE;
  m->found = h;
  return FALSE;
}

// The first visible top-level window of CLASS and TITLE with a child whose
// text contains `text`.
HWND findWindowShowing(const wchar_t* cls, const wchar_t* title, const wchar_t* text) {
  struct Search {
    Match match;
    const wchar_t* text;
    HWND found = nullptr;
  } search{{cls, title, false}, text};
  EnumWindows(EnumProc([](HWND h, LPARAM lp) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lp);
                if (!IsWindowVisible(h) || !matches(h, s->match)) return TRUE;
                bool shows = false;
                std::pair<const wchar_t*, bool*> want{s->text, &shows};
                EnumChildWindows(h, EnumProc([](HWND child, LPARAM lp2) -> BOOL {
                                   auto* w = reinterpret_cast<std::pair<const wchar_t*, bool*>*>(lp2);
                                   if (textOf(child).find(w->first) == std::wstring::npos) return TRUE;
                                   *w->second = true;
                                   return FALSE;
                                 }),
                                 reinterpret_cast<LPARAM>(&want));
                if (!shows) return TRUE;
                s->found = h;
                return FALSE;
              }),
              reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Hidden windows count only for a dump (the main window in the tray).
HWND findWindow(const wchar_t* cls, const wchar_t* title, bool hiddenToo = false) {
  Match m{cls, title, hiddenToo};
  EnumWindows(&findTop, reinterpret_cast<LPARAM>(&m));
  return m.found;
}

std::wstring extraOf(HWND h, const std::wstring& cls) {
  if (cls == WC_LISTVIEWW) {
    const auto rows = SendMessageW(h, LVM_GETITEMCOUNT, 0, 0);
    const auto selected = SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    return L"rows=" + std::to_wstring(rows) + L" selected=" + std::to_wstring(selected);
  }
  if (cls == WC_TABCONTROLW) return L"tab=" + std::to_wstring(SendMessageW(h, TCM_GETCURSEL, 0, 0));
  if (!GetParent(h) || GetAncestor(h, GA_ROOT) == h) {
    RECT c{};
    GetClientRect(h, &c);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&c), 2);
    return L"client=" + std::to_wstring(c.left) + L"," + std::to_wstring(c.top) + L"," +
           std::to_wstring(c.right - c.left) + L"," + std::to_wstring(c.bottom - c.top);
  }
  return L"";
}

void dumpOne(HWND h, int depth) {
  RECT r{};
  GetWindowRect(h, &r);
  const std::wstring cls = classOf(h);
  const LRESULT checked = cls == L"Button" ? SendMessageW(h, BM_GETCHECK, 0, 0) : 0;
  print(std::to_wstring(depth) + L"|" + cls + L"|" + textOf(h) + L"|" +
        std::to_wstring(IsWindowEnabled(h) ? 1 : 0) + L"|" + std::to_wstring(IsWindowVisible(h) ? 1 : 0) +
        L"|" + std::to_wstring(checked) + L"|" + std::to_wstring(r.left) + L"|" + std::to_wstring(r.top) +
        L"|" + std::to_wstring(r.right - r.left) + L"|" + std::to_wstring(r.bottom - r.top) + L"|" +
        extraOf(h, cls));
}

void dumpTree(HWND parent, int depth) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    dumpOne(c, depth);
    dumpTree(c, depth + 1);
  }
}

HWND waitFor(const wchar_t* cls, const wchar_t* title, double seconds, bool hiddenToo = false) {
  for (int i = 0; i <= static_cast<int>(seconds * 10); ++i) {
    if (HWND h = findWindow(cls, title, hiddenToo)) return h;
    Sleep(100);
  }
  return nullptr;
}

struct ButtonMatch {
  const wchar_t* text;
  HWND found = nullptr;
};

BOOL CALLBACK findButton(HWND h, LPARAM lp) {
  auto* m = reinterpret_cast<ButtonMatch*>(lp);
  if (classOf(h) == L"Button" && textOf(h) == m->text) {
    m->found = h;
    return FALSE;
  }
  return TRUE;
}

bool printClipboard() {
  if (!OpenClipboard(nullptr)) return false;
  bool found = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      print(text);
      found = true;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return found;
}

int run(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  const std::wstring command = argv[1];
  const wchar_t* cls = argv[2];
  const wchar_t* title = argv[3];
  if (command == L"wait" && argc > 4) return waitFor(cls, title, _wtof(argv[4])) ? 0 : 1;
  if (command == L"gone" && argc > 4) {
    for (int i = 0; i <= static_cast<int>(_wtof(argv[4]) * 10); ++i) {
      if (!findWindow(cls, title)) return 0;
      Sleep(100);
    }
    return 1;
  }
  if (command == L"list") {
    EnumWindows(EnumProc([](HWND h, LPARAM) -> BOOL {
                  if (IsWindowVisible(h)) dumpOne(h, 0);
                  return TRUE;
                }),
                0);
    return 0;
  }
  if (command == L"clipboard") return printClipboard() ? 0 : 1;
  HWND top = command == L"press" && argc > 5 ? findWindowShowing(cls, title, argv[5])
                                             : waitFor(cls, title, 5, command == L"dump");
  if (!top) return 1;
  if (command == L"dump") {
    dumpOne(top, 0);
    dumpTree(top, 1);
    return 0;
  }
  if (command == L"post" && argc > 6) {
    const auto number = [](const wchar_t* text) { return std::wcstoull(text, nullptr, 0); };
    return PostMessageW(top, static_cast<UINT>(number(argv[4])), static_cast<WPARAM>(number(argv[5])),
                        static_cast<LPARAM>(number(argv[6])))
               ? 0
               : 1;
  }
  if (command == L"headers") {
    // Only messages that carry no pointer: the header's order and the
    // list's column widths, laid side by side from the header's left edge,
    // which the list moves when it scrolls sideways.
    HWND list = nullptr;
    EnumChildWindows(top, EnumProc([](HWND h, LPARAM lp) -> BOOL {
                       if (classOf(h) != WC_LISTVIEWW) return TRUE;
                       *reinterpret_cast<HWND*>(lp) = h;
                       return FALSE;
                     }),
                     reinterpret_cast<LPARAM>(&list));
    const HWND header = list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header) return 1;
    RECT r{};
    GetWindowRect(header, &r);
    int left = r.left;
    const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int order = 0; order < count; ++order) {
      const auto index =
          static_cast<int>(SendMessageW(header, HDM_ORDERTOINDEX, static_cast<WPARAM>(order), 0));
      const auto width =
          static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index), 0));
      print(std::to_wstring(index) + L"|" + std::to_wstring(left) + L"|" + std::to_wstring(width));
      left += width;
    }
    return 0;
  }
  if (command == L"press" && argc > 4) {
    ButtonMatch m{argv[4]};
    EnumChildWindows(top, &findButton, reinterpret_cast<LPARAM>(&m));
    if (!m.found) return 1;
    PostMessageW(m.found, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == L"settext" && argc > 5) {
    // The id may sit deeper than the first level (a combo box's edit): the
    // edit of that id wins over its containers.
    struct IdMatch {
      int id;
      HWND found = nullptr;
    } m{static_cast<int>(std::wcstol(argv[4], nullptr, 0))};
    EnumChildWindows(top, EnumProc([](HWND h, LPARAM lp) -> BOOL {
                       auto* m = reinterpret_cast<IdMatch*>(lp);
                       if (GetDlgCtrlID(h) != m->id) return TRUE;
                       if (!m->found || classOf(h) == L"Edit") m->found = h;
                       return TRUE;
                     }),
                     reinterpret_cast<LPARAM>(&m));
    if (!m.found) return 1;
    SendMessageW(m.found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[5]));
    return 0;
  }
  return 2;
}

std::wstring fromUtf8(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// One program for the whole stage: starting a Windows program under Wine
// costs more than most commands take.
int serve() {
  char buffer[8192];
  while (std::fgets(buffer, sizeof buffer, stdin)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::vector<std::wstring> args{L"window-probe"};
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      args.push_back(fromUtf8(line.substr(from, tab - from)));
    args.push_back(fromUtf8(line.substr(from)));
    std::vector<wchar_t*> argv;
    for (std::wstring& a : args) argv.push_back(a.data());
    const int code = run(static_cast<int>(argv.size()), argv.data());
    std::printf("@@end %d\n", code);
    fflush(stdout);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  const int code = argc == 2 && std::wcscmp(argv[1], L"serve") == 0 ? serve() : run(argc, argv);
  fflush(stdout);
  return code;
}
