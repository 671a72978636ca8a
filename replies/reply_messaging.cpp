#include "replies/reply_messaging.h"

#include <optional>
#include <string_view>

#include "core/naming_reply_text.h"
#include "core/text.h"
#include "platform/codes.h"

namespace fetchora::replies {

using core::Trim;
using namespace platform;

namespace {

constexpr const char* kCrLf = "\r\n";

// lParam of a key message: scan code in bits 16-23, repeat count 1.
std::int64_t KeyLParam(std::uint32_t scanCode) {
  return (static_cast<std::int64_t>(scanCode) << 16) + 1;
}

// Lets go of Alt and Shift until the desktop reports both up.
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

// Lets go of Alt and Shift without asking first: a press that has not shown
// yet is followed by its release.
void LetGoOfModifiers(core::Runtime& rt) {
  rt.os.input().keyUp(vk::kMenu);
  rt.os.input().keyUp(vk::kShift);
}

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

// Waits until a press (or release) of `vk` shows on the desktop; presses
// (or releases) it again when it does not, and gives the message up after
// the last attempt.
void ConfirmKey(core::Runtime& rt, std::uint32_t vk, bool down, const char* fault) {
  IInput& input = rt.os.input();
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

// Presses `vk` again when it no longer reads down, as it did a moment ago.
void ConfirmStillDown(core::Runtime& rt, std::uint32_t vk, const char* fault) {
  IInput& input = rt.os.input();
  if (input.isKeyDownGlobally(vk)) return;
  input.keyDown(vk);
  ConfirmKey(rt, vk, true, fault);
}

// A line break in QQ's input box: Enter while Shift is held. Enter alone
// would send the message so far, so it goes only once Shift reads down.
void TypeLineBreak(core::Runtime& rt, Hwnd hwnd) {
  IInput& input = rt.os.input();
  input.keyDown(vk::kShift);
  // The written 20 ms between Shift and Enter run once Shift reads down
  // here: another process may read the desktop's key state from a copy
  // that lags a little behind (seen under Wine), and QQ takes an Enter read
  // without Shift as "send".
  ConfirmKey(rt, vk::kShift, true, "Shift did not go down");
  core::Delay(rt, 10);
  const std::uint32_t scan = input.scanCode(vk::kReturn);
  core::Delay(rt, 10);
  // Something else may have let go of Shift during the waits (a person's
  // own key; under Wine, any window that takes the focus): press it again.
  ConfirmStillDown(rt, vk::kShift, "Shift did not go down");
  rt.os.windows().sendMessage(hwnd, wm::kKeyDown, vk::kReturn, KeyLParam(scan));
  core::Delay(rt, 10);
  input.keyUp(vk::kShift);
  // The next line break's check means something only once this one's
  // Shift is seen up.
  ConfirmKey(rt, vk::kShift, false, "Shift did not come up");
}

// True when `box` holds only the lines of `typed` after one of its line
// breaks: the chat took that line break's Enter as "send" and sent the
// lines before it (with whatever stood in the box before).
bool HoldsRestAfterLineBreak(const std::string& box, const std::string& typed) {
  if (box.empty() || box.size() >= typed.size() || !typed.ends_with(box)) return false;
  return std::string_view(typed).substr(0, typed.size() - box.size()).ends_with(kCrLf);
}

// Waits until the input box holds `before` followed by `typed`, where the
// box can be read. A box that holds only the lines after a line break that
// went out as "send" is taken as it stands: its rest is sent as a message
// of its own rather than left for the next message to carry.
void ConfirmBoxText(core::Runtime& rt, Hwnd hwnd, const std::string& before, const std::string& typed) {
  const std::uint32_t start = rt.os.clock().tickCount();
  for (;;) {
    const std::optional<std::string> box = rt.os.input().inputBoxText(hwnd);
    if (!box || *box == before + typed) return;
    if (HoldsRestAfterLineBreak(*box, typed)) {
      core::AddLog(rt, "  SendChatMsg() split: a line break went out as send; the rest goes on its own", 1);
      return;
    }
    if (rt.os.clock().tickCount() - start >= kBoxShowMs)
      throw MessageNotSendable("the input box does not hold the whole text");
    core::Delay(rt, 10);
  }
}

// Waits until the chat took the text out of its input box, where the box
// can be read; false when it still holds it after kBoxShowMs.
bool BoxWasSent(core::Runtime& rt, Hwnd hwnd) {
  const std::uint32_t start = rt.os.clock().tickCount();
  for (;;) {
    const std::optional<std::string> box = rt.os.input().inputBoxText(hwnd);
    if (!box || box->empty()) return true;
    if (rt.os.clock().tickCount() - start >= kBoxShowMs) return false;
    core::Delay(rt, 10);
  }
}

// Alt+S until the chat takes it: Alt can be let go of by something else
// between its check and the chat's reading of it, and the chat then takes
// S alone, which does nothing. Where the box cannot be read one press is all.
void SendBox(core::Runtime& rt, Hwnd hwnd, bool boxReadable) {
  for (int attempt = 1;; ++attempt) {
    SendHotKey(rt, hwnd, vk::kMenu, kVkS);
    if (!boxReadable || BoxWasSent(rt, hwnd)) return;
    if (attempt == kKeyAttempts) throw MessageNotSendable("the chat did not take Alt+S");
    ReleaseModifiers(rt);
  }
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
  if (!text.empty()) SendChatMsg(rt, config, DoArr.front().txHwd, text);
  core::AddLog(rt, "  StartReply() END", 1);
}

void FinishReply(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd doHwd, const std::string& Nick,
                 const std::string& SuccMsg, const std::string& FailMsg, int SuccNum) {
  const std::string finished = core::FinishedMessageText(config.Reply, Nick, SuccMsg, SuccNum);
  if (!finished.empty()) SendChatMsg(rt, config, doHwd, finished);
  const std::string failed = core::FailedMessageText(config.Reply, Nick, FailMsg);
  if (!failed.empty()) SendChatMsg(rt, config, doHwd, failed);
}

void SendChatMsg(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd hwnd, const std::string& text) {
  ReleaseModifiers(rt);
  if (!rt.os.windows().isWindow(hwnd) || text.empty()) return;
  const std::string typed = text + kCrLf + config.User;
  // What stood in the box before stays in front of the typed text.
  const std::optional<std::string> before = rt.os.input().inputBoxText(hwnd);
  try {
    InputText(rt, hwnd, typed);
    core::Delay(rt, 400);
    if (before) ConfirmBoxText(rt, hwnd, *before, typed);
    SendBox(rt, hwnd, before.has_value());
  } catch (const MessageNotSendable& e) {
    core::AddLog(rt, std::string("  SendChatMsg() not sent: ") + e.what(), 1);
    LetGoOfModifiers(rt);
  }
  core::Delay(rt, 100);
  ReleaseModifiers(rt);
}

void InputText(core::Runtime& rt, Hwnd hwnd, const std::string& text) {
  IInput& input = rt.os.input();
  if (input.isKeyDown(vk::kShift)) {
    input.keyUp(vk::kShift);
    ConfirmKey(rt, vk::kShift, false, "Shift did not come up");
  }
  if (!rt.os.windows().isWindow(hwnd)) return;
  const std::u16string units = core::Utf8ToUtf16(text);
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
      TypeLineBreak(rt, hwnd);
      ++i;
    } else {
      rt.os.windows().sendMessage(hwnd, wm::kImeChar, units[i], 0);
    }
    core::Delay(rt, 15);
  }
  while (input.isKeyDown(vk::kShift)) {
    input.keyUp(vk::kShift);
    core::Delay(rt, 10);
  }
}

void SendHotKey(core::Runtime& rt, Hwnd hwnd, std::uint32_t modifier, std::uint32_t key) {
  IInput& input = rt.os.input();
  input.keyDown(modifier);
  // As for a line break: the written waits run once the modifier reads down.
  ConfirmKey(rt, modifier, true, "the modifier did not go down");
  core::Delay(rt, 10);
  const std::int64_t lParam = KeyLParam(input.scanCode(key));
  core::Delay(rt, 10);
  ConfirmStillDown(rt, modifier, "the modifier did not go down");
  rt.os.windows().sendMessage(hwnd, wm::kKeyDown, key, lParam);
  core::Delay(rt, 10);
  rt.os.windows().sendMessage(hwnd, wm::kKeyUp, key, lParam);
  core::Delay(rt, 10);
  input.keyUp(modifier);
  core::Delay(rt, 10);
  // The desktop may still see Alt held for a moment; insist twice.
  if (input.isKeyDown(vk::kMenu)) input.keyUp(modifier);
  core::Delay(rt, 20);
  if (input.isKeyDown(vk::kMenu)) input.keyUp(modifier);
}

}  // namespace fetchora::replies
