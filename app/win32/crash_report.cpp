#include "app/win32/crash_report.h"

#include <windows.h>
// After windows.h:
#include <dbghelp.h>
#include <shlobj.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string>
#include <vector>

namespace fetchora::win32 {

namespace {

// Set once at start, read by the filter of a dying process: it must not
// depend on anything the crash may have broken.
struct CrashReportSetup {
  wchar_t folder[MAX_PATH] = {};
  int keep = kCrashDumpsKept;
};
CrashReportSetup setup;

std::wstring TimeStamp(const SYSTEMTIME& t, const wchar_t* format) {
  wchar_t buf[32];
  std::swprintf(buf, 32, format, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return buf;
}

// "Fetchora.exe+0x1a2b" for an address inside a loaded module.
std::string WhereIs(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    return "?";
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  const char* name = std::strrchr(path, '\\');
  char text[MAX_PATH + 32];
  std::snprintf(text, sizeof text, "%s+0x%llx", name ? name + 1 : path,
                static_cast<unsigned long long>(reinterpret_cast<const char*>(address) -
                                                reinterpret_cast<const char*>(module)));
  return text;
}

void AppendLog(const SYSTEMTIME& t, const EXCEPTION_RECORD& record, const std::wstring& dump, bool written) {
  const std::wstring path = std::wstring(setup.folder) + kCrashLogName;
  HANDLE log = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return;
  char name[MAX_PATH] = {};
  WideCharToMultiByte(CP_UTF8, 0, dump.c_str(), -1, name, MAX_PATH, nullptr, nullptr);
  char line[2 * MAX_PATH + 128];
  const int n = std::snprintf(
      line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u crash: exception 0x%08lX at %s, dump %s%s\r\n",
      t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, record.ExceptionCode,
      WhereIs(record.ExceptionAddress).c_str(), name, written ? "" : " (not written)");
  DWORD done = 0;
  if (n > 0) WriteFile(log, line, static_cast<DWORD>(std::min<int>(n, sizeof line - 1)), &done, nullptr);
  CloseHandle(log);
}

// Only the newest dumps stay; their names sort by time.
void PruneDumps() {
  const std::wstring folder = setup.folder;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + kCrashDumpPrefix + L"*.dmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i + setup.keep < names.size(); ++i) DeleteFileW((folder + names[i]).c_str());
}

LONG WINAPI WriteCrashReport(EXCEPTION_POINTERS* info) {
  static volatile LONG entered = 0;
  if (InterlockedExchange(&entered, 1) != 0) return EXCEPTION_CONTINUE_SEARCH;  // a crash in the report
  SYSTEMTIME now;
  GetLocalTime(&now);
  SHCreateDirectoryExW(nullptr, setup.folder, nullptr);
  const std::wstring name = kCrashDumpPrefix + TimeStamp(now, L"%04u%02u%02u-%02u%02u%02u") + L"-" +
                            std::to_wstring(GetCurrentProcessId()) + L".dmp";
  HANDLE file = CreateFileW((std::wstring(setup.folder) + name).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  // The dump writer's library is loaded here, not with the program: a crash
  // is the only time it is needed. The process is ending; it stays loaded.
  HMODULE dbghelp = LoadLibraryW(L"dbghelp.dll");
  FARPROC proc = dbghelp ? GetProcAddress(dbghelp, "MiniDumpWriteDump") : nullptr;
  if (file != INVALID_HANDLE_VALUE && proc) {
    auto writeDump = reinterpret_cast<decltype(MiniDumpWriteDump)*>(reinterpret_cast<void (*)()>(proc));
    MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), info, FALSE};
    written = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file,
                        static_cast<MINIDUMP_TYPE>(MiniDumpNormal | MiniDumpWithThreadInfo), &exception,
                        nullptr, nullptr) != FALSE;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  AppendLog(now, *info->ExceptionRecord, name, written);
  PruneDumps();
  // The system's fatal box follows.
  return EXCEPTION_CONTINUE_SEARCH;
}

// A fatal error that is no exception becomes one, so that the filter sees
// the thread where it happened.
[[noreturn]] void RaiseFatal() {
  RaiseException(kFatalErrorCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  std::_Exit(3);
}

void OnAbortSignal(int) {
  RaiseFatal();
}

}  // namespace

std::wstring CrashReportFolder() {
  wchar_t appData[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(appData) + L"\\Morvane\\";
}

void InstallCrashReport(const std::wstring& folder, int keep) {
  if (folder.empty() || folder.size() >= MAX_PATH) return;
  std::wcsncpy(setup.folder, folder.c_str(), MAX_PATH - 1);
  setup.keep = std::max(1, keep);
  SetUnhandledExceptionFilter(WriteCrashReport);
  std::set_terminate(RaiseFatal);
  _set_purecall_handler(RaiseFatal);
  std::signal(SIGABRT, OnAbortSignal);
}

}  // namespace fetchora::win32
