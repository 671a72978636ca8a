// A simulated desktop on a temporary folder, with the program side run as
// one simulated thread of its own process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "platform/sim/desktop.h"

namespace fetchora::testing {

class SimFixture : public ::testing::Test {
 protected:
  // `startTick`: the tick count when the run starts (close to 2^32 to test
  // the wrap).
  explicit SimFixture(std::uint32_t startTick = 1'000'000) {
    root_ = std::filesystem::temp_directory_path() /
            ("fetchora-test-" + std::to_string(std::random_device{}()) + std::to_string(counter()++));
    std::filesystem::create_directories(root_);
    sim::SimDesktopOptions o;
    o.root = root_;
    o.kernel.startTick = startTick;
    o.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"},
                     {"TEMP", "C:\\Users\\me\\AppData\\Local\\Temp"}};
    desk_ = std::make_unique<sim::SimDesktop>(o);
    program_ = desk_->addProcess("C:\\Program Files\\Fetchora\\Fetchora.exe");
  }
  ~SimFixture() override {
    desk_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Runs `body` as the program's first thread until everything has ended.
  void run(std::function<void()> body) {
    desk_->kernel().run(std::move(body), program_, std::nullopt);
    desk_->kernel().halt();
  }
  sim::SimDesktop& desk() { return *desk_; }
  platform::ProcessId program() const { return program_; }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path root_;
  std::unique_ptr<sim::SimDesktop> desk_;
  platform::ProcessId program_ = 0;
};

}  // namespace fetchora::testing
