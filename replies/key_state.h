// The modifiers the typing of a chat message presses on the whole desktop,
// and whether they show in the desktop's key state as the typing needs.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/runtime.h"

namespace fetchora::replies {

// How long one press or release of a modifier may take to show in the
// desktop's key state, how often that state is read meanwhile, and how many
// presses (or releases) are tried before the keys count as not working.
constexpr std::uint32_t kKeyShowMs = 500;
constexpr std::int32_t kKeyPollMs = 5;
constexpr int kKeyAttempts = 3;
// A key with no meaning, pressed between a probed modifier's press and
// release so that a lone Alt does not open a menu bar and a lone Shift does
// not switch an input method's language.
constexpr std::uint32_t kVkNoMeaning = 0xE8;

// A message that cannot be typed or sent on: a modifier does not show in
// the desktop's key state as the typing needs, or the chat did not take
// the send command.
class MessageNotSendable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lets go of Alt and Shift until the desktop reports both up.
void ReleaseModifiers(core::Runtime& rt);
// Lets go of Alt and Shift without asking first: a press that has not shown
// yet is followed by its release.
void LetGoOfModifiers(core::Runtime& rt);
// Waits until a press (or release) of `vk` shows on the desktop; presses
// (or releases) it again when it does not. Throws MessageNotSendable with
// `fault` after the last attempt.
void ConfirmKey(core::Runtime& rt, std::uint32_t vk, bool down, const char* fault);
// Presses `vk` again when it no longer reads down, as it did a moment ago.
void ConfirmStillDown(core::Runtime& rt, std::uint32_t vk, const char* fault);

// Whether typed keys reach the user's desktop now: the input desktop is the
// user's, and a press and a release of Shift and of Alt each show in the key
// state in time. Leaves both modifiers released.
bool KeysReachDesktop(core::Runtime& rt);

}  // namespace fetchora::replies
