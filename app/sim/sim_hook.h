// The hook library as the simulated desktop provides it: while started it
// passes on what QQ's windows do: when one may have something to receive it
// posts WM_APPMSG / AM_CHECKFILE with it to the program's main window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/sim/desktop.h"
#include "platform/sim/qq_world.h"

namespace fetchora::simrun {

class SimHook {
 public:
  explicit SimHook(sim::SimDesktop& desk) : desk_(desk) {}
  ~SimHook();
  // A library object for the simulated system's loader.
  std::unique_ptr<platform::IModule> makeModule();

  // QQ tells the hook when one of its windows may have something to receive.
  void watch(sim::QqWorld& world);
  void start(platform::ProcessId programPid);
  void end();
  bool started() const { return started_; }

 private:
  void report(platform::Hwnd chat);

  sim::SimDesktop& desk_;
  bool started_ = false;
  platform::Hwnd mainWindow_ = 0;
};

}  // namespace fetchora::simrun
