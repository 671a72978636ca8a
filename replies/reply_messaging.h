// The chat messages the program types back to a contact: the start message
// when files begin to be received, the finished and failed messages when a
// conversation's transfers are over. Texts are typed into the QQ chat
// window's input box by window messages and sent with Alt+S. Every wait puts
// only the calling worker thread to sleep.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "platform/types.h"

namespace fetchora::replies {

// QQ's send command is Alt plus this key.
constexpr std::uint32_t kVkS = 0x53;

// How long one press or release of a modifier may take to show in the
// desktop's key state, how often that state is read meanwhile, and how many
// presses (or releases) are tried before a message is given up.
constexpr std::uint32_t kKeyShowMs = 500;
constexpr std::int32_t kKeyPollMs = 5;
constexpr int kKeyAttempts = 3;
// How long the typed text may take to show complete in the input box.
constexpr std::uint32_t kBoxShowMs = 1000;

// A message that cannot be sent whole: a modifier does not show in the
// desktop's key state as the typing needs, or the input box does not hold
// the complete text. Nothing is sent then.
class MessageNotSendable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The start message for the offers found in one chat window (all with the
// same txHwd and Nick); lists only the offers not announced before (State 0).
void StartReply(core::Runtime& rt, const std::vector<core::TSaveFile>& DoArr);

// The finished message (SuccMsg: names joined by CR LF, SuccNum received
// files) and, independently, the failed message (FailMsg: one name), each
// when its switch is on and its text is not blank.
void FinishReply(core::Runtime& rt, platform::Hwnd doHwd, const std::string& Nick, const std::string& SuccMsg,
                 const std::string& FailMsg, int SuccNum);

// Types `text` plus CR LF and the signature line into the chat window and
// sends it. Nothing happens for a closed window or an empty text. A line
// break's Enter goes to the window only once Shift reads down on the whole
// desktop, and Alt+S only once Alt reads down and, where the input box can
// be read, it holds the complete text; otherwise the message is given up
// without Alt+S and a diagnostics line says why. Each modifier is read again
// just before its key goes. Where the box can be read, Alt+S is pressed
// again (up to kKeyAttempts) while the chat still holds the text, and a
// message the chat split at a line break that something else turned into
// "send" has its rest sent on its own, so no part stays behind in the box.
void SendChatMsg(core::Runtime& rt, platform::Hwnd hwnd, const std::string& text);

// Delivers a text to a window by UTF-16 code unit; CR LF becomes Shift+Enter.
// Throws MessageNotSendable when Shift does not go down or come up.
void InputText(core::Runtime& rt, platform::Hwnd hwnd, const std::string& text);

// The same three with the settings a task's thread took when it started, so
// that the next task start cannot change them under a thread that is still
// finishing its last unit of work.
void StartReply(core::Runtime& rt, const core::TGlobalConfig& config,
                const std::vector<core::TSaveFile>& DoArr);
void FinishReply(core::Runtime& rt, const core::TGlobalConfig& config, platform::Hwnd doHwd,
                 const std::string& Nick, const std::string& SuccMsg, const std::string& FailMsg,
                 int SuccNum);
void SendChatMsg(core::Runtime& rt, const core::TGlobalConfig& config, platform::Hwnd hwnd,
                 const std::string& text);

// Presses modifier+key for one window (the modifier globally, the key as
// messages sent to the window). Throws MessageNotSendable, before the key is
// sent, when the modifier does not go down.
void SendHotKey(core::Runtime& rt, platform::Hwnd hwnd, std::uint32_t modifier, std::uint32_t key);

}  // namespace fetchora::replies
