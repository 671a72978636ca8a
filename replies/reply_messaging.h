// The chat messages the program types back to a contact: the start message
// when files begin to be received, the finished and failed messages when a
// conversation's transfers are over. Texts are typed into the QQ chat
// window's input box by window messages and sent with Alt+S. Every wait puts
// only the calling worker thread to sleep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/unit_define.h"
#include "platform/types.h"

namespace fetchora::replies {

// QQ's send command is Alt plus this key.
constexpr std::uint32_t kVkS = 0x53;

// The start message for the offers found in one chat window (all with the
// same txHwd and Nick); lists only the offers not announced before (State 0).
void StartReply(core::Runtime& rt, const std::vector<core::TSaveFile>& DoArr);

// The finished message (SuccMsg: names joined by CR LF, SuccNum received
// files) and, independently, the failed message (FailMsg: one name), each
// when its switch is on and its text is not blank.
void FinishReply(core::Runtime& rt, platform::Hwnd doHwd, const std::string& Nick, const std::string& SuccMsg,
                 const std::string& FailMsg, int SuccNum);

// Types `text` plus CR LF and the signature line into the chat window and
// sends it. Nothing happens for a closed window or an empty text.
void SendChatMsg(core::Runtime& rt, platform::Hwnd hwnd, const std::string& text);

// Delivers a text to a window by UTF-16 code unit; CR LF becomes Shift+Enter.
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
// messages sent to the window).
void SendHotKey(core::Runtime& rt, platform::Hwnd hwnd, std::uint32_t modifier, std::uint32_t key);

}  // namespace fetchora::replies
