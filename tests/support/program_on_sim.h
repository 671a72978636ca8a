// The whole program on a simulated desktop, with task threads that only
// wait for their stop event, driven by world events on the sim clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program/program.h"
#include "platform/sim/desktop.h"

namespace fetchora::testing {

inline constexpr const char* kProgramExe = "C:\\Program Files\\Fetchora\\Fetchora.exe";
inline constexpr const char* kSettingsFile = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini";

class ProgramOnSim : public ::testing::Test {
 protected:
  ~ProgramOnSim() override;

  // A fresh desktop whose clock starts at `start`; the program starts at
  // 0 ms of the next run.
  void boot(platform::LocalTime start);
  // Runs the machine up to `ms` virtual milliseconds.
  sim::Kernel::RunEnd runTo(std::uint64_t ms);

  // Runs `body` as the program's first thread instead of the program.
  sim::Kernel::RunEnd runBody(std::function<void()> body, std::uint64_t ms);
  // A world event at `ms`.
  void at(std::uint64_t ms, std::function<void()> fn);
  // A call on the program's UI thread, queued at `ms`.
  void ui(std::uint64_t ms, std::function<void(app::Program&)> fn);
  // Windows ends the session at `ms`: it asks the program, then tells it
  // whether the session really ends; another program calls the end off
  // when `calledOff`.
  void sessionEnd(std::uint64_t ms, bool calledOff);
  shell::Control& control(app::Program& p, const char* name) { return p.main().form().control(name); }

  sim::SimDesktop& desk() { return *desk_; }
  app::Program* program() { return program_; }
  // Virtual times at which a receiving task started.
  const std::vector<std::uint64_t>& taskStarts() const { return taskStarts_; }
  bool programEnded() const { return ended_; }
  // The boxes shown with this caption.
  std::vector<sim::DialogRecord> boxes(const std::string& caption) const;
  std::string settingsText();

  // How the simulated user answers the shutdown dialog (left open by default).
  sim::DialogAnswer::Kind shutdownAnswer = sim::DialogAnswer::Kind::Keep;

 private:
  void powerOff();

  std::filesystem::path root_;
  std::unique_ptr<sim::SimDesktop> desk_;
  platform::ProcessId pid_ = 0;
  bool started_ = false;
  app::Program* program_ = nullptr;
  bool ended_ = false;
  std::vector<std::uint64_t> taskStarts_;
};

}  // namespace fetchora::testing
