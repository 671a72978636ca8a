// Processes, libraries, the session and the system's text conversions.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::platform {

struct ProcessEntry {
  ProcessId pid = 0;
  std::string exeFile;  // file name without folder (szExeFile)
};

// A loaded library (LoadLibraryW); unloaded when destroyed (FreeLibrary).
class IModule {
 public:
  virtual ~IModule() = default;
  virtual bool hasEntry(const std::string& name) = 0;
  // Calls an exported function taking nothing / one 32-bit unsigned value.
  // False when the entry is missing.
  virtual bool call(const std::string& name) = 0;
  virtual bool callWithU32(const std::string& name, std::uint32_t value) = 0;
};

// A named mutex (CreateMutexW, not initially owned).
class INamedMutex {
 public:
  virtual ~INamedMutex() = default;
  // WaitForSingleObject: wait::kTimeout when another process owns it.
  virtual std::uint32_t wait(std::uint32_t timeoutMs) = 0;
};

// ExitWindowsEx flags.
namespace ewx {
constexpr std::uint32_t kShutdown = 0x1;
constexpr std::uint32_t kPowerOff = 0x8;
}  // namespace ewx

// The code page of GBK text (Simplified Chinese).
inline constexpr unsigned kCodePageGbk = 936;

class ISystem {
 public:
  virtual ~ISystem() = default;

  // --- processes and libraries -----------------------------------------
  virtual ProcessId currentProcessId() = 0;
  // Full path of the calling process's program file.
  virtual std::string ownImagePath() = 0;
  // OpenProcess(PROCESS_ALL_ACCESS) + GetModuleFileNameExW (261-unit buffer);
  // nullopt when the process cannot be opened.
  virtual std::optional<std::string> processImagePath(ProcessId pid) = 0;
  // CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS); nullopt when it fails.
  virtual std::optional<std::vector<ProcessEntry>> processList() = 0;
  virtual std::unique_ptr<IModule> loadLibrary(const std::string& path) = 0;
  virtual std::unique_ptr<INamedMutex> createNamedMutex(const std::string& name) = 0;
  // Enables one privilege ("SeDebugPrivilege", "SeShutdownPrivilege") in
  // the process token; true when AdjustTokenPrivileges succeeded.
  virtual bool enablePrivilege(const std::string& name) = 0;
  // ExitWindowsEx(flags, 0): true when the shutdown was started.
  virtual bool exitWindows(std::uint32_t flags) = 0;
  // Ends the calling process at once.
  [[noreturn]] virtual void exitProcess(int code) = 0;

  // --- environment and shell --------------------------------------------
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  // ShellExecuteW(owner, verb, file, params, dir, show): true when > 32.
  virtual bool shellExecute(Hwnd owner, const std::string& verb, const std::string& file,
                            const std::string& params, const std::string& dir, int show) = 0;
  // SHGetSpecialFolderLocation + SHGetPathFromIDListW; empty when none.
  virtual std::string specialFolderPath(int csidl) = 0;

  // --- text in the ANSI code page ---------------------------------------
  virtual std::string utf8ToAnsi(const std::string& utf8) = 0;
  virtual std::string ansiToUtf8(const std::string& ansi) = 0;
  // Text in a named code page (936 for GBK), whatever the system's own one
  // is; a byte sequence the code page does not define becomes U+FFFD.
  virtual std::string codePageToUtf8(unsigned codePage, const std::string& bytes) = 0;
  // The locale's long time format ("H:mm:ss" and the like).
  virtual std::string longTimeFormat() = 0;
};

}  // namespace fetchora::platform
