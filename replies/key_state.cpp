/*
 * Sends Shift and Alt events through the input interface and checks them against the desktop-wide
 * key state. A bounded poll reads that state, ConfirmKey repeats the key event around the poll,
 * and the probe in KeysReachDesktop turns ConfirmKey's exception into a plain false. The two
 * functions that let go of the modifiers work without this confirmation.
 */
#include "replies/key_state.h"

#include "platform/codes.h"

namespace fetchora::replies {

using namespace platform;

namespace {

// Reads the desktop's key state until `vk` shows `down`, at most `limitMs`.
bool WaitForKeyState(core::Runtime& rt, std::uint32_t vk, bool down, std::uint32_t limitMs) {
  IInput& input = rt.os.input();
  const std::uint32_t start = rt.os.clock().tickCount();
  for (;;) {
    if (input.isKeyDownGlobally(vk) == down) return true;
    if (rt.os.clock().tickCount() - start >= limitMs) return false;
    core::Delay(rt, kKeyPollMs);
  }
}

bool KeyShows(core::Runtime& rt, std::uint32_t vk, bool down) {
  try {
    ConfirmKey(rt, vk, down, "");
    return true;
  } catch (const MessageNotSendable&) {
    return false;
  }
}

// A press and a release of `vk`, each seen in the key state.
bool ModifierWorks(core::Runtime& rt, std::uint32_t vk) {
  IInput& input = rt.os.input();
  input.keyDown(vk);
  const bool down = KeyShows(rt, vk, true);
  input.keyDown(kVkNoMeaning);
  input.keyUp(kVkNoMeaning);
  input.keyUp(vk);
  // When the press never showed, the result is already false and the release is not waited for,
  // though it has been sent.
  return down && KeyShows(rt, vk, false);
}

}  // namespace

void ReleaseModifiers(core::Runtime& rt) {
  IInput& input = rt.os.input();
  for (;;) {
    const bool alt = input.isKeyDown(vk::kMenu);
    const bool shift = input.isKeyDown(vk::kShift);
    if (!alt && !shift) return;
    if (alt) input.keyUp(vk::kMenu);
    if (shift) input.keyUp(vk::kShift);
    core::Delay(rt, 50);
  }
}

void LetGoOfModifiers(core::Runtime& rt) {
  rt.os.input().keyUp(vk::kMenu);
  rt.os.input().keyUp(vk::kShift);
}

void ConfirmKey(core::Runtime& rt, std::uint32_t vk, bool down, const char* fault) {
  IInput& input = rt.os.input();
  // The caller has sent the first press or release. With three attempts of 500 ms, this waits up
  // to about 1.5 s and repeats the key twice before it throws.
  for (int attempt = 1;; ++attempt) {
    if (WaitForKeyState(rt, vk, down, kKeyShowMs)) return;
    if (attempt == kKeyAttempts) throw MessageNotSendable(fault);
    if (down) {
      // A fresh change from up to down.
      input.keyUp(vk);
      input.keyDown(vk);
    } else {
      input.keyUp(vk);
    }
  }
}

void ConfirmStillDown(core::Runtime& rt, std::uint32_t vk, const char* fault) {
  IInput& input = rt.os.input();
  if (input.isKeyDownGlobally(vk)) return;
  input.keyDown(vk);
  ConfirmKey(rt, vk, true, fault);
}

bool KeysReachDesktop(core::Runtime& rt) {
  if (!rt.os.input().inputDesktopIsUsers()) return false;
  // Alt is probed only after Shift worked. On failure a late press may still take effect, so both
  // keys are released once more.
  const bool works = ModifierWorks(rt, vk::kShift) && ModifierWorks(rt, vk::kMenu);
  if (!works) LetGoOfModifiers(rt);
  return works;
}

}  // namespace fetchora::replies
