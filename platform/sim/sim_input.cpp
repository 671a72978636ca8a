/*
 * Keeps the simulated key state and turns mouse presses into clicks on windows. Key changes pass
 * through changeKey, which applies them at once or hands them to the kernel to show after the
 * key's lag. A click needs both a press and a release on the same top-level window, and is then
 * posted as messages or passed to the window's behaviour.
 */
#include "platform/sim/sim_input.h"

#include <map>

#include "platform/codes.h"
#include "platform/sim/qq_chat.h"

namespace fetchora::sim {

SimInput::SimInput(Kernel& kernel, SimWindows& windows)
    : kernel_(kernel), windows_(windows), lastInput_(kernel.tickCount()) {}

void SimInput::keyDown(std::uint32_t vk) {
  // A locked desktop drops the key before touched(), so the last input time stays as it was.
  if (locked_) return;
  changeKey(vk, true);
  touched();
}

void SimInput::keyUp(std::uint32_t vk) {
  if (locked_) return;
  changeKey(vk, false);
  touched();
}

void SimInput::lock() {
  locked_ = true;
  ++lockEpoch_;
  down_.clear();
}

void SimInput::unlock() {
  locked_ = false;
  ++lockEpoch_;
  down_.clear();
}

void SimInput::setKeyLag(std::uint32_t vk, std::uint32_t ms, bool never) {
  // Zero lag without never is the normal state, so the entry is removed.
  if (ms == 0 && !never)
    lag_.erase(vk);
  else
    lag_[vk] = KeyLag{ms, never};
}

void SimInput::changeKey(std::uint32_t vk, bool down) {
  const std::uint64_t epoch = lockEpoch_;
  auto apply = [this, vk, down, epoch] {
    // A press made at epoch 0 with a lag of 50 ms, followed by lock and unlock, finds epoch 2 when
    // it falls due and is dropped.
    if (epoch != lockEpoch_) return;
    down ? void(down_.insert(vk)) : void(down_.erase(vk));
  };
  const auto lag = lag_.find(vk);
  if (lag == lag_.end()) return apply();
  // Only presses are swallowed; a release still goes through after the lag.
  if (down && lag->second.never) return;
  // Changes of one key show in the order they were made.
  kernel_.after(lag->second.ms, apply);
}

// Gives nothing for a missing window, for one that is not a QQ chat, or for a chat whose box
// cannot be read at the moment.
std::optional<std::string> SimInput::inputBoxText(Hwnd window) {
  const SimWindow* w = windows_.table().find(window);
  if (!w) return std::nullopt;
  const auto chat = std::dynamic_pointer_cast<QqChat>(w->behaviour);
  if (!chat || !chat->boxReadable()) return std::nullopt;
  return chat->inputText();
}

std::uint32_t SimInput::scanCode(std::uint32_t vk) {
  // Set 1 scan codes of a US keyboard for the keys the program presses.
  static const std::map<std::uint32_t, std::uint32_t> kCodes = {
      {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x1B, 0x01},
      {0x20, 0x39}, {0x78, 0x43}, {'A', 0x1E},  {'B', 0x30},  {'C', 0x2E},  {'D', 0x20},  {'E', 0x12},
      {'F', 0x21},  {'G', 0x22},  {'H', 0x23},  {'I', 0x17},  {'J', 0x24},  {'K', 0x25},  {'L', 0x26},
      {'M', 0x32},  {'N', 0x31},  {'O', 0x18},  {'P', 0x19},  {'Q', 0x10},  {'R', 0x13},  {'S', 0x1F},
      {'T', 0x14},  {'U', 0x16},  {'V', 0x2F},  {'W', 0x11},  {'X', 0x2D},  {'Y', 0x15},  {'Z', 0x2C},
      {'0', 0x0B},  {'1', 0x02},  {'2', 0x03},  {'3', 0x04},  {'4', 0x05},  {'5', 0x06},  {'6', 0x07},
      {'7', 0x08},  {'8', 0x09},  {'9', 0x0A}};
  auto it = kCodes.find(vk);
  // A key outside the table gives 0.
  return it == kCodes.end() ? 0 : it->second;
}

void SimInput::mouseLeftDown() {
  touched();
  pressedOn_ = windows_.table().topLevelAt(cursor_);
}

void SimInput::mouseLeftUp() {
  touched();
  const Hwnd h = windows_.table().topLevelAt(cursor_);
  const Hwnd pressed = pressedOn_;
  // Cleared before the test, so one press serves at most one release.
  pressedOn_ = 0;
  SimWindow* w = windows_.table().find(h);
  if (!w || h != pressed) return;
  ++clicks_;
  // Relative to the window's corner: a cursor at 400,300 over a window at 300,200 gives 100,100.
  const Point offset{cursor_.X - w->rect.Left, cursor_.Y - w->rect.Top};
  if (w->proc) {
    const std::int64_t l = platform::makeMouseLParam(offset.X, offset.Y);
    windows_.postMessage(h, platform::wm::kLButtonDown, 0, l);
    windows_.postMessage(h, platform::wm::kLButtonUp, 0, l);
  } else if (w->behaviour) {
    // Input reaches the other program's window a moment later.
    kernel_.after(1, [this, h, offset] {
      // Looked up again, as the window may have closed since the release.
      SimWindow* target = windows_.table().find(h);
      if (!target || !target->behaviour) return;
      // Held locally so that the behaviour survives a handler that closes its window.
      auto behaviour = target->behaviour;
      behaviour->onRealClick(h, offset);
    });
  }
}

}  // namespace fetchora::sim
