/*
 * Wraps system calls for callers that work in UTF-8: text is widened on the way in and narrowed on
 * the way out. Owning types hold the handles, so an early return closes them too. Failure shows as
 * nullopt, null, false or an empty string, depending on the method, while codePageToUtf8 throws.
 * The class keeps nothing between calls.
 */
#include "platform/win32/win32_system.h"

#include <windows.h>
// After windows.h:
#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/com.h"
#include "platform/win32/handles.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_module.h"

namespace fetchora::win32 {

namespace {

// GetModuleFileNameExW's buffer for another process's image, in code units.
constexpr DWORD kImagePathBuffer = 261;
// Longest path the own image may have (long-path aware systems).
constexpr DWORD kLongPath = 32768;

std::string ownModulePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD len = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (len == 0) return {};
    // A path that does not fit is cut and len equals the buffer's size, so only a smaller len
    // proves it whole. The buffer doubles from 260 and reaches 33280 after seven rounds; at that
    // size the result is taken as it is.
    if (len < buffer.size() || buffer.size() >= kLongPath)
      return toUtf8(std::wstring_view(buffer.data(), len));
    buffer.resize(buffer.size() * 2);
  }
}

platform::ProcessEntry entryOf(const PROCESSENTRY32W& e) {
  return {e.th32ProcessID, toUtf8(e.szExeFile)};
}

}  // namespace

platform::ProcessId Win32System::currentProcessId() {
  return GetCurrentProcessId();
}

std::string Win32System::ownImagePath() {
  return ownModulePath();
}

std::optional<std::string> Win32System::processImagePath(platform::ProcessId pid) {
  UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid));
  if (!process) return std::nullopt;
  wchar_t buffer[kImagePathBuffer] = {};
  // A null module asks for the process's own executable.
  const DWORD len = GetModuleFileNameExW(process.get(), nullptr, buffer, kImagePathBuffer);
  if (len == 0) return std::nullopt;
  return toUtf8(std::wstring_view(buffer, std::min<DWORD>(len, kImagePathBuffer)));
}

std::optional<std::vector<platform::ProcessEntry>> Win32System::processList() {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return std::nullopt;
  std::vector<platform::ProcessEntry> processes;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof(entry);
  // If the first call fails, the result is an empty list; nullopt is kept for a snapshot that
  // could not be taken.
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    processes.push_back(entryOf(entry));
  }
  return processes;
}

std::unique_ptr<platform::IModule> Win32System::loadLibrary(const std::string& path) {
  UniqueLibrary library(LoadLibraryW(toWide(path).c_str()));
  if (!library) return nullptr;
  return std::make_unique<Win32Module>(std::move(library));
}

std::unique_ptr<platform::INamedMutex> Win32System::createNamedMutex(const std::string& name) {
  // The caller does not own the mutex yet and has to wait for it. If the name already exists, this
  // opens the existing mutex. A failed creation still returns an object, whose waits then fail.
  return std::make_unique<Win32NamedMutex>(UniqueHandle(CreateMutexW(nullptr, FALSE, toWide(name).c_str())));
}

bool Win32System::enablePrivilege(const std::string& name) {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.receive()))
    return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // The token call takes a LUID, not a name, and the LUID may differ between computers and
  // restarts, so it is looked up here.
  if (!LookupPrivilegeValueW(nullptr, toWide(name).c_str(), &privileges.Privileges[0].Luid)) return false;
  return AdjustTokenPrivileges(token.get(), FALSE, &privileges, sizeof(privileges), nullptr, nullptr) != 0;
}

bool Win32System::exitWindows(std::uint32_t flags) {
  return ExitWindowsEx(flags, 0) != 0;
}

void Win32System::exitProcess(int code) {
  ExitProcess(static_cast<UINT>(code));
}

std::optional<std::string> Win32System::environment(const std::string& name) {
  const std::wstring key = toWide(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // A length of 0 means either an empty variable or a failure, and only the last error tells
    // them apart. It is cleared first so that an older error is not taken for this call's.
    SetLastError(ERROR_SUCCESS);
    const DWORD len = GetEnvironmentVariableW(key.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (len == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // On success len leaves out the terminating zero. A value of 300 characters first gives 301,
    // the buffer grows to 301, and the second call gives 300. The loop goes on if the value grew
    // in between.
    if (len < buffer.size()) return toUtf8(std::wstring_view(buffer.data(), len));
    buffer.resize(len);  // len counts the terminating zero when the buffer was too small
  }
}

bool Win32System::shellExecute(platform::Hwnd owner, const std::string& verb, const std::string& file,
                               const std::string& params, const std::string& dir, int show) {
  const std::wstring wVerb = toWide(verb);
  const std::wstring wFile = toWide(file);
  const std::wstring wParams = toWide(params);
  const std::wstring wDir = toWide(dir);
  const HINSTANCE result = ShellExecuteW(toHwnd(owner), nullIfEmpty(wVerb), wFile.c_str(),
                                         nullIfEmpty(wParams), nullIfEmpty(wDir), show);
  // The result is no real module handle: it is a number, and values up to 32 are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string Win32System::specialFolderPath(int csidl) {
  UniquePidl pidl;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, pidl.receive())) || !pidl) return {};
  wchar_t buffer[MAX_PATH] = {};
  // Virtual folders have no path in the file system and give an empty string.
  if (!SHGetPathFromIDListW(pidl.get(), buffer)) return {};
  return toUtf8(buffer);
}

std::string Win32System::utf8ToAnsi(const std::string& utf8) {
  return wideToCodePage(toWide(utf8), CP_ACP);
}

std::string Win32System::ansiToUtf8(const std::string& ansi) {
  return toUtf8(codePageToWide(ansi, CP_ACP));
}

std::string Win32System::codePageToUtf8(unsigned codePage, const std::string& bytes) {
  const std::wstring wide = codePageToWide(bytes, codePage);
  // An empty result counts as a failed conversion only if there was something to convert; empty
  // input gives empty output.
  if (wide.empty() && !bytes.empty())
    throw std::runtime_error("the text is not in code page " + std::to_string(codePage));
  return toUtf8(wide);
}

std::string Win32System::longTimeFormat() {
  wchar_t buffer[80] = {};
  const int len = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer, 80);
  // len counts the terminating zero: "HH:mm:ss" gives 9, of which 8 are kept. 0 is a failure and 1
  // an empty format, and both fall back to the fixed one.
  if (len <= 1) return "H:mm:ss";
  return toUtf8(std::wstring_view(buffer, static_cast<std::size_t>(len - 1)));
}

}  // namespace fetchora::win32
