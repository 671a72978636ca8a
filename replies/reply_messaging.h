// The chat messages the program types back to a contact: the start message
// when files begin to be received, the finished and failed messages when a
// conversation's transfers are over. Texts are typed into the QQ chat
// window's input box by window messages and sent with Alt+S
// (chat_typing.h), once keys reach the user's desktop (reply_queue.h).
// Every wait puts only the calling worker thread to sleep.
#pragma once

#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "platform/types.h"
#include "replies/chat_typing.h"
#include "replies/reply_queue.h"

namespace fetchora::replies {

// The start message for the offers found in one chat window (all with the
// same txHwd and Nick); lists only the offers not announced before (State 0).
void StartReply(core::Runtime& rt, const std::vector<core::TSaveFile>& DoArr);

// The finished message (SuccMsg: names joined by CR LF, SuccNum received
// files) and, independently, the failed message (FailMsg: one name), each
// when its switch is on and its text is not blank.
void FinishReply(core::Runtime& rt, platform::Hwnd doHwd, const std::string& Nick, const std::string& SuccMsg,
                 const std::string& FailMsg, int SuccNum);

// Types `text` plus CR LF and the signature line into the chat window and
// sends it. Nothing happens for a closed window or an empty text. Nothing is
// typed before a probe found that keys reach the user's desktop: until they
// do, the message waits behind the chat's earlier ones (reply_queue.h) and
// the completion watcher tries again each cycle. A line break's Enter goes
// to the window only once Shift reads down on the whole desktop, and Alt+S
// only once Alt reads down and, where the input box can be read, it holds
// the complete text. A message the keys fail midway is finished once they
// work again: the part in the box goes out, then the rest as a message of
// its own, so that no part of it is sent with another message.
void SendChatMsg(core::Runtime& rt, platform::Hwnd hwnd, const std::string& text);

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

}  // namespace fetchora::replies
