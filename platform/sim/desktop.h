// The simulated Windows desktop: one machine with its clock, threads,
// windows, input, accessibility, files, registry, system and dialogs, on
// which the program runs unchanged.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sim/kernel.h"
#include "platform/sim/sim_accessibility.h"
#include "platform/sim/sim_file_system.h"
#include "platform/sim/sim_http.h"
#include "platform/sim/sim_input.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_threads.h"
#include "platform/sim/sim_user_dialogs.h"
#include "platform/sim/sim_windows.h"

namespace fetchora::sim {

struct SimDesktopOptions {
  platform::LocalTime start{2015, 11, 20, 9, 0, 0, 0, 5};
  KernelOptions kernel;
  ScreenOptions screen;
  std::filesystem::path root;  // holds the drives: D: is root/D
  std::map<std::string, std::string> environment;
  std::string desktopFolder = "C:\\Users\\me\\Desktop";
};

class SimDesktop : public platform::Platform {
 public:
  explicit SimDesktop(SimDesktopOptions options);
  ~SimDesktop() override;
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;

  platform::IClock& clock() override { return clock_; }
  platform::IThreads& threads() override { return threads_; }
  platform::IWindows& windows() override { return windows_; }
  platform::IInput& input() override { return input_; }
  platform::IAccessibility& accessibility() override { return accessibility_; }
  platform::IFileSystem& files() override { return files_; }
  platform::IRegistry& registry() override { return registry_; }
  platform::ISystem& system() override { return system_; }
  platform::IUserDialogs& dialogs() override { return dialogs_; }
  platform::IHttp& http() override { return http_; }

  // --- the world's side ----------------------------------------------
  Kernel& kernel() { return kernel_; }
  SimClock& simClock() { return clock_; }
  SimWindows& simWindows() { return windows_; }
  SimInput& simInput() { return input_; }
  SimAccessibility& simAccessibility() { return accessibility_; }
  SimFileSystem& simFiles() { return files_; }
  SimRegistry& simRegistry() { return registry_; }
  SimSystem& simSystem() { return system_; }
  SimUserDialogs& simDialogs() { return dialogs_; }
  SimHttp& simHttp() { return http_; }

  // Registers a process running the program file at `exePath`.
  platform::ProcessId addProcess(const std::string& exePath);
  // A thread id for the windows of a process that has no simulated thread.
  platform::ThreadId foreignThread(platform::ProcessId pid);
  // Makes a library loadable from a path (the file must exist) or by name.
  void registerModule(const std::string& pathOrName, ModuleFactory factory);
  // A top-level window of another program (started for it when needed).
  Hwnd openWindow(const std::string& className, const std::string& title, Rect rect,
                  const std::string& exePath);
  // Every window as the report shows it, top-level windows in z-order.
  struct WindowInfo {
    Hwnd handle = 0;
    std::string className, title;
    Rect rect;
    bool visible = false, minimized = false;
    Hwnd owner = 0, parent = 0;
    std::string exe;  // file name of the owning process
  };
  std::vector<WindowInfo> windowList();
  // Writes a file before or during a run, creating its folders (and drive).
  void putFile(const std::string& path, const std::string& bytes);
  // The user touches mouse or keyboard.
  void userInput() { input_.userInput(); }
  const SimDesktopOptions& options() const { return options_; }
  platform::ProcessId shellProcess() const { return shellProcess_; }

 private:
  void openShellWindows();
  void seedRegistry();

  SimDesktopOptions options_;
  Kernel kernel_;
  SimClock clock_;
  SimWindows windows_;
  SimThreads threads_;
  SimInput input_;
  SimAccessibility accessibility_;
  SimFileSystem files_;
  SimRegistry registry_;
  SimSystem system_;
  SimUserDialogs dialogs_;
  SimHttp http_;
  std::map<platform::ProcessId, platform::ThreadId> foreignThreads_;
  platform::ThreadId nextForeignThread_ = 0x80000;
  platform::ProcessId shellProcess_ = 0;
};

}  // namespace fetchora::sim
