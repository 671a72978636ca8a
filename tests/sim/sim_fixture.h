// A simulated desktop on a fresh host folder, and a way to play the
// program's side as one simulated thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "platform/sim/desktop.h"

namespace fetchora::sim::testing {

class SimFixture : public ::testing::Test {
 protected:
  SimFixture() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("fetchora-sim-" + std::to_string(rd()));
    SimDesktopOptions o;
    o.root = root_;
    o.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"}};
    desktop_ = std::make_unique<SimDesktop>(o);
    program_ = desktop_->addProcess("C:\\Program Files\\Fetchora\\Fetchora.exe");
  }
  ~SimFixture() override {
    desktop_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Runs `body` as the program's main thread until it ends or `until` ms.
  Kernel::RunEnd runProgram(std::function<void()> body, std::uint64_t until = 600000) {
    return desktop_->kernel().run(std::move(body), program_, until);
  }

  SimDesktop& desk() { return *desktop_; }
  platform::ProcessId program() const { return program_; }

  std::filesystem::path root_;
  std::unique_ptr<SimDesktop> desktop_;
  platform::ProcessId program_ = 0;
};

}  // namespace fetchora::sim::testing
