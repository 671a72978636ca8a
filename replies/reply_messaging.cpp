/*
 * Turns the outcome of a chat window's transfers into message texts and hands them to the reply
 * queue. The overloads without a config pass rt.GCF to those that take one, where an empty text
 * from the core builders means there is nothing to send. Every message goes through one helper
 * that adds the signature; only the start message brings along a list of offers.
 */
#include "replies/reply_messaging.h"

#include "core/naming_reply_text.h"
#include "core/text.h"

namespace fetchora::replies {

using core::Trim;
using namespace platform;

namespace {

// QueueReply may type at once, so the modifiers are let go both before and after it. The empty
// check looks at the bare text, because the signature would make any message non-empty: "Hi" with
// the user "A" is queued as "Hi", CR LF, "A".
void QueueChatMsg(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd hwnd, const std::string& text,
                  std::vector<core::AnnouncedOffer> announces) {
  ReleaseModifiers(rt);
  if (!rt.os.windows().isWindow(hwnd) || text.empty()) return;
  QueueReply(rt, hwnd, text + core::kCrLf + config.User, std::move(announces));
  core::Delay(rt, 100);
  ReleaseModifiers(rt);
}

// The offers the start message lists.
std::vector<core::AnnouncedOffer> Announced(const std::vector<core::TSaveFile>& DoArr) {
  // Offers in another state are left out and the order is kept: states 0, 1, 0 give two entries.
  std::vector<core::AnnouncedOffer> offers;
  for (const core::TSaveFile& offer : DoArr)
    if (offer.State == 0) offers.push_back({core::AnnouncedOffer::Stage::Typing, offer.txHwd, offer.RevFile});
  return offers;
}

}  // namespace

void StartReply(core::Runtime& rt, const std::vector<core::TSaveFile>& DoArr) {
  StartReply(rt, rt.GCF, DoArr);
}

void FinishReply(core::Runtime& rt, Hwnd doHwd, const std::string& Nick, const std::string& SuccMsg,
                 const std::string& FailMsg, int SuccNum) {
  FinishReply(rt, rt.GCF, doHwd, Nick, SuccMsg, FailMsg, SuccNum);
}

void SendChatMsg(core::Runtime& rt, Hwnd hwnd, const std::string& text) {
  SendChatMsg(rt, rt.GCF, hwnd, text);
}

void StartReply(core::Runtime& rt, const core::TGlobalConfig& config,
                const std::vector<core::TSaveFile>& DoArr) {
  core::AddLog(rt, "  StartReply()  Start", 1);
  // The texts are built in one pass: a name that holds a token is typed as
  // it stands.
  const std::string text = core::StartMessageText(config.Reply, DoArr);
  // DoArr must hold an offer whenever the text is not empty, since its first element names the
  // window for the whole message.
  if (!text.empty()) QueueChatMsg(rt, config, DoArr.front().txHwd, text, Announced(DoArr));
  core::AddLog(rt, "  StartReply() END", 1);
}

void FinishReply(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd doHwd, const std::string& Nick,
                 const std::string& SuccMsg, const std::string& FailMsg, int SuccNum) {
  // The finished message is queued first, so the chat gets it before the failed one. Each carries
  // its own signature, and either can go without the other.
  const std::string finished = core::FinishedMessageText(config.Reply, Nick, SuccMsg, SuccNum);
  if (!finished.empty()) SendChatMsg(rt, config, doHwd, finished);
  const std::string failed = core::FailedMessageText(config.Reply, Nick, FailMsg);
  if (!failed.empty()) SendChatMsg(rt, config, doHwd, failed);
}

void SendChatMsg(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd hwnd, const std::string& text) {
  QueueChatMsg(rt, config, hwnd, text, {});
}

}  // namespace fetchora::replies
