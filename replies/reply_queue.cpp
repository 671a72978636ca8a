/*
 * Numbers the outgoing messages, keeps those of all chats in one deque and types them chat by
 * chat. A new message is appended and its chat worked through at once; SendWaitingReplies does the
 * same for each chat that has something waiting. The message at a chat's head must pass the checks
 * for an open window, its age and working keys before TypeReply gets it. The time of the next key
 * probe is shared, so a failure in one chat pauses the others too.
 */
#include "replies/reply_queue.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "replies/chat_typing.h"
#include "replies/key_state.h"
#include "replies/typing_note.h"

namespace fetchora::replies {

using core::WaitingReply;
using platform::Hwnd;

namespace {

std::string ChatName(Hwnd chat) {
  return "chat " + std::to_string(chat);
}

// A message's length as the log tells it: its UTF-16 code units.
std::string Units(const std::string& text) {
  return std::to_string(core::Utf8ToUtf16(text).size()) + " units";
}

// The signed difference keeps the order right when the tick counter wraps: tick 0xFFFFFF00 against
// limit 0x100 gives -512, so it is before. This holds while the two lie less than 2^31 ms apart.
bool Before(std::uint32_t tick, std::uint32_t limit) {
  return static_cast<std::int32_t>(tick - limit) < 0;
}

// Whether keys reach the desktop, asking the desktop at most every
// kProbeAgainMs while they do not.
bool KeysWork(core::Runtime& rt) {
  core::WaitingReplies& waiting = rt.waitingReplies;
  const std::uint32_t now = rt.os.clock().tickCount();
  if (waiting.probeAgainAt && Before(now, *waiting.probeAgainAt)) return false;
  // Success is not remembered: with no pause set, each call probes again, so every message is
  // typed right after a fresh probe.
  if (KeysReachDesktop(rt)) {
    waiting.probeAgainAt.reset();
    return true;
  }
  // The clock is read again because the probe itself takes time; the pause counts from its end.
  waiting.probeAgainAt = rt.os.clock().tickCount() + kProbeAgainMs;
  return false;
}

void TellWaiting(core::Runtime& rt, WaitingReply& message, const std::string& why) {
  // A waiting message is tried again and again, but its reason is logged only the first time.
  if (message.toldWaiting) return;
  message.toldWaiting = true;
  core::AddLog(rt,
               "  SendChatMsg() #" + std::to_string(message.number) + " waits (" + ChatName(message.chat) +
                   "): " + why,
               1);
}

// The chat's first waiting message, or end().
std::deque<WaitingReply>::iterator FirstOf(core::WaitingReplies& waiting, Hwnd chat) {
  return std::find_if(waiting.messages.begin(), waiting.messages.end(),
                      [chat](const WaitingReply& m) { return m.chat == chat; });
}

// Types the chat's waiting messages in order while keys work.
void SendWaitingOf(core::Runtime& rt, Hwnd chat) {
  core::WaitingReplies& waiting = rt.waitingReplies;
  for (;;) {
    auto it = FirstOf(waiting, chat);
    if (it == waiting.messages.end()) return;
    if (!rt.os.windows().isWindow(chat)) {
      // A closed conversation receives nothing.
      std::erase_if(waiting.messages, [chat](const WaitingReply& m) { return m.chat == chat; });
      return;
    }
    const std::uint32_t waited = rt.os.clock().tickCount() - it->since;
    // A message already begun is never dropped for its age, as part of it may stand in the input
    // box. For the others the limit is inclusive: 119999 ms still waits, 120000 ms is dropped and
    // logged as 120 s, and the chat's next message gets its turn.
    if (!it->begun && waited >= kReplyWaitLimitMs) {
      core::AddLog(rt,
                   "  SendChatMsg() #" + std::to_string(it->number) + " dropped (" + ChatName(chat) + ", " +
                       Units(it->text) + "): keys did not reach the desktop for " +
                       std::to_string(waited / 1000) + " s",
                   1);
      waiting.messages.erase(it);
      continue;
    }
    if (!KeysWork(rt)) {
      TellWaiting(rt, *it, "keys do not reach the desktop");
      return;
    }
    try {
      TypeReply(rt, *it);
      // The head is looked up afresh, so nothing depends on the iterator staying valid across
      // TypeReply.
      waiting.messages.erase(FirstOf(waiting, chat));
    } catch (const BoxNotOurs& e) {
      // This message is given up together with its typing note, but the loop goes on with the
      // chat's next one.
      core::AddLog(rt, std::string("  SendChatMsg() not sent: ") + e.what(), 1);
      ForgetTyping(rt);
      LetGoOfModifiers(rt);
      waiting.messages.erase(FirstOf(waiting, chat));
    } catch (const MessageNotSendable& e) {
      LetGoOfModifiers(rt);
      // The failed message stays at the head, which keeps the chat's order. The pause is set as
      // after a failed probe, so no chat tries the keys again for 5 s.
      waiting.probeAgainAt = rt.os.clock().tickCount() + kProbeAgainMs;
      TellWaiting(rt, *FirstOf(waiting, chat), e.what());
      return;
    }
  }
}

}  // namespace

void QueueReply(core::Runtime& rt, Hwnd chat, const std::string& typed,
                std::vector<core::AnnouncedOffer> announces) {
  core::WaitingReplies& waiting = rt.waitingReplies;
  const std::uint64_t number = waiting.nextNumber++;
  core::AddLog(
      rt, "  SendChatMsg() #" + std::to_string(number) + " for " + ChatName(chat) + ", " + Units(typed), 1);
  WaitingReply message;
  message.number = number;
  message.chat = chat;
  message.text = typed;
  message.since = rt.os.clock().tickCount();
  message.announces = std::move(announces);
  // The message joins the end of the queue before anything is typed, so earlier ones for the same
  // chat go first.
  waiting.messages.push_back(std::move(message));
  SendWaitingOf(rt, chat);
}

void SendWaitingReplies(core::Runtime& rt) {
  // The chats are collected beforehand, in the order of their first waiting message, because
  // SendWaitingOf erases from the deque and would invalidate a loop over it.
  std::vector<Hwnd> chats;
  for (const WaitingReply& m : rt.waitingReplies.messages)
    if (std::find(chats.begin(), chats.end(), m.chat) == chats.end()) chats.push_back(m.chat);
  for (Hwnd chat : chats) SendWaitingOf(rt, chat);
}

}  // namespace fetchora::replies
