// The chat messages that wait for the keyboard (core::WaitingReplies): each
// chat's messages are typed in the order they were handed over, and none
// while the keys do not reach the user's desktop. Called with the work lock
// held (or from the only thread that types).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "platform/types.h"

namespace fetchora::replies {

// How long a message may wait for the keyboard before it is dropped whole,
// with a diagnostics line. Keys come back when somebody unlocks the
// workstation or wakes the remote session: a person is at the keyboard
// then, and typing a backlog of old messages into the chats would get in
// their way (and hold the work lock from the receiving meanwhile). Within
// two minutes a message still tells the contact about the transfer they
// are watching; a short lock, a consent prompt or a keyboard lagging under
// load pass within that time.
constexpr std::uint32_t kReplyWaitLimitMs = 120'000;
// After the keys were found not to work, how long until they are tried
// again: a probe that waits for a lagging key costs up to 1.5 s per
// modifier under the work lock.
constexpr std::uint32_t kProbeAgainMs = 5'000;

// Hands a message (with its signature line) to the chat's queue and types
// what waits for that chat as far as the keys allow. `announces`: the offers
// a start message lists (noted once its first keys went).
void QueueReply(core::Runtime& rt, platform::Hwnd chat, const std::string& typed,
                std::vector<core::AnnouncedOffer> announces = {});

// Types what waits for every chat, in order, as far as the keys allow; drops
// what waited too long and what waits for a window that closed.
void SendWaitingReplies(core::Runtime& rt);

}  // namespace fetchora::replies
