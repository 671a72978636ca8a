// ISystem of the simulated machine. The process of the calling simulated
// thread is "the current process". Shutdowns and shell calls are recorded,
// never carried out.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/sim/kernel.h"
#include "platform/sim/named_mutexes.h"
#include "platform/sim/process_table.h"
#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_modules.h"
#include "platform/system.h"

namespace fetchora::sim {

// Thrown by exitProcess to unwind the calling thread. A Halted, so the
// kernel ends the thread quietly and the program's handlers let it through.
struct ProcessExit : Halted {
  explicit ProcessExit(int c) : code(c) {}
  int code = 0;
};

struct ShellCall {
  std::uint64_t at = 0;
  platform::Hwnd owner = 0;
  std::string verb, file, params, dir;
  int show = 0;
};

struct ShutdownCall {
  std::uint64_t at = 0;
  std::uint32_t flags = 0;
};

struct SystemOptions {
  std::map<std::string, std::string> environment;
  std::string desktopFolder;
};

class SimSystem : public platform::ISystem {
 public:
  SimSystem(Kernel& kernel, SimFileSystem& files, SystemOptions options);

  platform::ProcessId currentProcessId() override;
  std::string ownImagePath() override;
  std::optional<std::string> processImagePath(platform::ProcessId pid) override;
  std::optional<std::vector<platform::ProcessEntry>> processList() override;
  std::unique_ptr<platform::IModule> loadLibrary(const std::string& path) override;
  std::unique_ptr<platform::INamedMutex> createNamedMutex(const std::string& name) override;
  bool enablePrivilege(const std::string& name) override;
  bool exitWindows(std::uint32_t flags) override;
  [[noreturn]] void exitProcess(int code) override;
  std::optional<std::string> environment(const std::string& name) override;
  bool shellExecute(platform::Hwnd owner, const std::string& verb, const std::string& file,
                    const std::string& params, const std::string& dir, int show) override;
  std::string specialFolderPath(int csidl) override;
  std::string utf8ToAnsi(const std::string& utf8) override;
  std::string ansiToUtf8(const std::string& ansi) override;
  std::string codePageToUtf8(unsigned codePage, const std::string& bytes) override;
  std::string longTimeFormat() override { return "H:mm:ss"; }

  // --- the world's side ----------------------------------------------
  ProcessTable& processes() { return processes_; }
  ModuleRegistry& modules() { return modules_; }
  NamedMutexTable& mutexes() { return mutexes_; }
  // The process list (toolhelp snapshot) fails from now on.
  void failProcessList(bool fail) { failProcessList_ = fail; }
  // Called when a process ends (its windows go with it).
  void onProcessEnd(std::function<void(platform::ProcessId)> hook) { onProcessEnd_ = std::move(hook); }
  void endProcess(platform::ProcessId pid, int code);
  const std::vector<ShellCall>& shellCalls() const { return shellCalls_; }
  const std::vector<ShutdownCall>& shutdowns() const { return shutdowns_; }
  const std::set<std::string>& privileges() const { return privileges_; }

 private:
  Kernel& kernel_;
  SimFileSystem& files_;
  SystemOptions options_;
  ProcessTable processes_;
  ModuleRegistry modules_;
  NamedMutexTable mutexes_;
  bool failProcessList_ = false;
  std::function<void(platform::ProcessId)> onProcessEnd_;
  std::vector<ShellCall> shellCalls_;
  std::vector<ShutdownCall> shutdowns_;
  std::set<std::string> privileges_;
};

}  // namespace fetchora::sim
