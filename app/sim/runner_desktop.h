// The simulated desktop of a scenario run: the sim desktop plus a
// notification area that records the program's icon and balloons.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/desktop.h"
#include "platform/tray.h"

namespace fetchora::simrun {

// A balloon with the time the simulated kernel's clock showed when it was raised.
struct BalloonRecord {
  std::uint64_t at = 0;
  std::string title;
  std::string text;
};

// Keeps a reference to the kernel for its clock, so the kernel has to outlive the tray.
class RunnerTray : public platform::ITray {
 public:
  explicit RunnerTray(sim::Kernel& kernel) : kernel_(kernel) {}
  bool add(platform::Hwnd owner, std::uint32_t callbackMessage, const std::string& tip,
           int iconIndex) override {
    owner_ = owner;
    callback_ = callbackMessage;
    icon_ = iconIndex;
    shown_ = true;
    return true;
  }
  bool setIcon(int iconIndex) override {
    icon_ = iconIndex;
    return shown_;
  }
  // Records the balloon even when no icon is shown; the return value then tells the caller false.
  bool balloon(const std::string& title, const std::string& text, std::uint32_t) override {
    balloons_.push_back({kernel_.now(), title, text});
    return shown_;
  }
  // Hides the icon but keeps the balloon records and the last icon index, so both can still be
  // read after the program has removed its icon.
  void remove() override { shown_ = false; }

  const std::vector<BalloonRecord>& balloons() const { return balloons_; }
  int icon() const { return icon_; }
  platform::Hwnd owner() const { return owner_; }
  std::uint32_t callbackMessage() const { return callback_; }

 private:
  sim::Kernel& kernel_;
  std::vector<BalloonRecord> balloons_;
  platform::Hwnd owner_ = 0;
  std::uint32_t callback_ = 0;
  int icon_ = -1;
  bool shown_ = false;
};

class RunnerDesktop : public sim::SimDesktop {
 public:
  // The base class is built before tray_, so kernel() can already be called here.
  explicit RunnerDesktop(sim::SimDesktopOptions options) : SimDesktop(std::move(options)), tray_(kernel()) {}
  platform::ITray& tray() override { return tray_; }
  RunnerTray& runnerTray() { return tray_; }

 private:
  RunnerTray tray_;
};

}  // namespace fetchora::simrun
