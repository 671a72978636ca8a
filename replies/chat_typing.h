// Typing a message into a QQ chat window's input box by window messages and
// sending it with Alt+S: a line break is Shift+Enter, and each modifier goes
// on only once it shows in the desktop's key state.
#pragma once

#include <cstdint>
#include <string>

#include "core/runtime.h"
#include "core/waiting_replies.h"
#include "platform/types.h"
#include "replies/key_state.h"

namespace fetchora::replies {

// QQ's send command is Alt plus this key.
constexpr std::uint32_t kVkS = 0x53;
// How long the typed text may take to show complete in the input box.
constexpr std::uint32_t kBoxShowMs = 1000;

// The chat's input box holds something else than the program typed (a
// person typed into it meanwhile): the box is left to the person.
class BoxNotOurs : public MessageNotSendable {
 public:
  using MessageNotSendable::MessageNotSendable;
};

// Types what is left of `message` into its chat and sends it. When the keys
// stop working midway, throws MessageNotSendable and leaves `message`
// saying what stands unsent in the box and which lines are still to type:
// the part before the line break goes out first, once keys work again, and
// the lines after it as a message of their own, so that no part of it is
// sent together with another message. Throws BoxNotOurs as said there.
void TypeReply(core::Runtime& rt, core::WaitingReply& message);

// Delivers a text to a window by UTF-16 code unit; CR LF becomes Shift+Enter.
// Throws MessageNotSendable when Shift does not go down or come up.
void InputText(core::Runtime& rt, platform::Hwnd hwnd, const std::string& text);

// Presses modifier+key for one window (the modifier globally, the key as
// messages sent to the window). Throws MessageNotSendable, before the key is
// sent, when the modifier does not go down. True when the modifier still
// read down once the window had handled the key, as the window then saw it.
bool SendHotKey(core::Runtime& rt, platform::Hwnd hwnd, std::uint32_t modifier, std::uint32_t key);

}  // namespace fetchora::replies
