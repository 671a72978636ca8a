// The program from its start to its end: the single instance, the creation
// of the main window in its fixed order, the message loop, every close
// request, and the end that waits for the last task's threads.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/runtime.h"
#include "core/settings_store.h"
#include "intake/task_control.h"
#include "shell/form_settings.h"
#include "shell/main_window.h"

namespace fetchora::intake {

inline constexpr const char* kInstanceMutexName = "IFetchora";

class Program {
 public:
  Program(platform::Platform& os, shell::ProgramConfig config, TaskThreadFactory factory);
  ~Program();

  // Runs the whole program; the exit code.
  int Run();

  // Called on the UI thread once the main window exists and again just
  // before it goes (null), so that a driver can reach it.
  std::function<void(Program*)> onReady;
  // Called once the main window's platform window exists, before the
  // creation steps run: a view attaches its real controls here.
  std::function<void(shell::TFetchora&)> onWindowCreated;

  shell::TFetchora& main() { return *main_; }
  TaskControl& task() { return *task_; }
  shell::FormSettings& settings() { return *settings_; }
  core::Runtime& runtime() { return *rt_; }

  // Handlers of the main window.
  void FormCreate();
  bool FormCloseQuery();
  static int GetScreenDpi(platform::Platform& os) { return os.windows().screenDpi(); }
  // Half-way values go to the even neighbour.
  static int RoundHalfEven(double v);

 private:
  bool secondInstance();
  // Attaches the handlers of the main window's controls.
  void wireHandlers();
  // False when a thread of a task is still running after the bound.
  bool waitForTaskThreads();
  bool ask(const std::string& text);

  platform::Platform& os_;
  shell::ProgramConfig config_;
  TaskThreadFactory factory_;
  std::unique_ptr<core::Runtime> rt_;
  std::unique_ptr<platform::INamedMutex> mutex_;
  std::unique_ptr<shell::TFetchora> main_;
  std::unique_ptr<TaskControl> task_;
  std::unique_ptr<core::SettingsStore> store_;
  std::unique_ptr<shell::FormSettings> settings_;
};

}  // namespace fetchora::intake
