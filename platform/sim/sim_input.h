// IInput of the simulated desktop: the global key state, the cursor, real
// clicks on the topmost window under the cursor, and the user's last input.
#pragma once

#include <map>
#include <optional>
#include <set>

#include "platform/input.h"
#include "platform/sim/kernel.h"
#include "platform/sim/sim_windows.h"

namespace fetchora::sim {

class SimInput : public platform::IInput {
 public:
  SimInput(Kernel& kernel, SimWindows& windows);

  void keyDown(std::uint32_t vk) override;
  void keyUp(std::uint32_t vk) override;
  bool isKeyDown(std::uint32_t vk) override { return !locked_ && down_.count(vk) != 0; }
  bool isKeyDownGlobally(std::uint32_t vk) override { return isKeyDown(vk); }
  bool inputDesktopIsUsers() override { return !locked_; }
  // The input box of a simulated QQ chat window.
  std::optional<std::string> inputBoxText(Hwnd window) override;
  std::uint32_t scanCode(std::uint32_t vk) override;
  Point cursorPos() override { return cursor_; }
  void setCursorPos(Point p) override { cursor_ = p; }
  void mouseLeftDown() override;
  void mouseLeftUp() override;
  std::uint32_t lastInputTick() override { return lastInput_; }

  // The user touches mouse or keyboard.
  void userInput() { lastInput_ = kernel_.tickCount(); }
  // A fault of the desktop: presses and releases of `vk` become visible
  // only `ms` later (0: at once, as normally); with `never` a press of that
  // key never shows at all.
  void setKeyLag(std::uint32_t vk, std::uint32_t ms, bool never = false);

  // The workstation is locked (or a remote session minimised): synthetic
  // keys go nowhere and every key reads up, while posted and sent messages,
  // dialogs and transfers go on. Unlocking leaves every key up.
  void lock();
  void unlock();
  bool locked() const { return locked_; }

  // Real clicks delivered so far.
  int clickCount() const { return clicks_; }

 private:
  // Synthetic input counts as input, as it does on Windows.
  void touched() { lastInput_ = kernel_.tickCount(); }
  // Makes a press or release of `vk` visible, at once or after the key's lag.
  void changeKey(std::uint32_t vk, bool down);

  struct KeyLag {
    std::uint32_t ms = 0;
    bool never = false;
  };

  Kernel& kernel_;
  SimWindows& windows_;
  std::set<std::uint32_t> down_;
  bool locked_ = false;
  // Counts lock and unlock: a change of a key made before either of them
  // and shown late is lost with the desktop it was made on.
  std::uint64_t lockEpoch_ = 0;
  std::map<std::uint32_t, KeyLag> lag_;
  Point cursor_{400, 300};
  Hwnd pressedOn_ = 0;
  std::uint32_t lastInput_;
  int clicks_ = 0;
};

}  // namespace fetchora::sim
