// The hook library as the simulated desktop provides it: while started it
// watches QQ's top-level windows and, when one is created, shown or renamed,
// posts WM_APPMSG / AM_CHECKFILE with it to the program's main window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/sim/desktop.h"

namespace fetchora::simrun {

class SimHook {
 public:
  // How often the desktop is looked at (virtual ms).
  static constexpr std::uint64_t kWatchIntervalMs = 100;

  explicit SimHook(sim::SimDesktop& desk) : desk_(desk) {}
  ~SimHook();
  // A library object for the simulated system's loader.
  std::unique_ptr<platform::IModule> makeModule();

  void start(platform::ProcessId programPid);
  void end();
  bool started() const { return started_; }

 private:
  struct Seen {
    std::string title;
    bool visible = false;
  };
  void watch();
  void schedule();
  bool isQQ(const sim::SimWindow& w);

  sim::SimDesktop& desk_;
  bool started_ = false;
  platform::Hwnd mainWindow_ = 0;
  std::uint64_t event_ = 0;
  std::map<platform::Hwnd, Seen> seen_;
};

}  // namespace fetchora::simrun
