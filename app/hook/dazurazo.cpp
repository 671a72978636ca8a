// daZurazo.dll: tells the Fetchora main window about QQ's windows.
//
// StartHook(pid) finds the main window (class "TFetchora") of process `pid`
// and installs an out-of-context WinEvent hook on the calling thread, which
// must serve its message queue (the program's UI thread does). Whenever a
// top-level "TXGuiFoundation" window of a QQ.exe process is created, shown
// or renamed, WM_APPMSG / AM_CHECKFILE with that window is posted to the
// main window. EndHook() removes the hook; nothing is posted afterwards.
#include <windows.h>

#include <cwchar>

namespace {

constexpr UINT kWmAppMsg = 0x608;
constexpr WPARAM kAmCheckFile = 0x611;

struct HookState {
  HWINEVENTHOOK hook = nullptr;
  HWND mainWindow = nullptr;
};

HookState& State() {
  static HookState state;
  return state;
}

struct FindMain {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindMainProc(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<FindMain*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == f->pid && wcscmp(cls, L"TFetchora") == 0) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

class ProcessHandle {
 public:
  explicit ProcessHandle(DWORD pid) : h_(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {}
  ~ProcessHandle() {
    if (h_) CloseHandle(h_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

bool IsQQProcess(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  ProcessHandle process(pid);
  // A process we may not look into may still be QQ's: let the program's
  // own filters decide.
  if (!process.get()) return true;
  wchar_t path[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameW(process.get(), 0, path, &size)) return true;
  const wchar_t* name = wcsrchr(path, L'\\');
  name = name ? name + 1 : path;
  return _wcsicmp(name, L"QQ.exe") == 0;
}

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND h, LONG idObject, LONG idChild, DWORD, DWORD) {
  if (event != EVENT_OBJECT_CREATE && event != EVENT_OBJECT_SHOW && event != EVENT_OBJECT_NAMECHANGE) return;
  if (!h || idObject != OBJID_WINDOW || idChild != CHILDID_SELF) return;
  HookState& s = State();
  if (!s.hook || !s.mainWindow || GetAncestor(h, GA_ROOT) != h) return;
  wchar_t cls[260] = {};
  GetClassNameW(h, cls, 260);
  if (wcscmp(cls, L"TXGuiFoundation") != 0 || !IsQQProcess(h)) return;
  PostMessageW(s.mainWindow, kWmAppMsg, kAmCheckFile, static_cast<LPARAM>(reinterpret_cast<UINT_PTR>(h)));
}

}  // namespace

extern "C" __declspec(dllexport) BOOL __stdcall StartHook(DWORD ownProcessId) {
  HookState& s = State();
  FindMain f{ownProcessId, nullptr};
  EnumWindows(FindMainProc, reinterpret_cast<LPARAM>(&f));
  s.mainWindow = f.found;
  if (!s.hook)
    s.hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_NAMECHANGE, nullptr, OnWinEvent, 0, 0,
                             WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  return s.hook != nullptr && s.mainWindow != nullptr;
}

extern "C" __declspec(dllexport) BOOL __stdcall EndHook() {
  HookState& s = State();
  const BOOL ok = s.hook ? UnhookWinEvent(s.hook) : TRUE;
  s.hook = nullptr;
  s.mainWindow = nullptr;
  return ok;
}
