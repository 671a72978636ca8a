#include "replies/reply_messaging.h"

#include <optional>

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
  rt.os.windows().sendMessage(hwnd, wm::kKeyDown, vk::kReturn, KeyLParam(scan));
  core::Delay(rt, 10);
  input.keyUp(vk::kShift);
  // The next line break's check means something only once this one's
  // Shift is seen up.
  ConfirmKey(rt, vk::kShift, false, "Shift did not come up");
}

// Waits until the input box holds `expected`, where the box can be read.
void ConfirmBoxText(core::Runtime& rt, Hwnd hwnd, const std::string& expected) {
  const std::uint32_t start = rt.os.clock().tickCount();
  for (;;) {
    const std::optional<std::string> box = rt.os.input().inputBoxText(hwnd);
    if (!box || *box == expected) return;
    if (rt.os.clock().tickCount() - start >= kBoxShowMs)
      throw MessageNotSendable("the input box does not hold the whole text");
    core::Delay(rt, 10);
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
    if (before) ConfirmBoxText(rt, hwnd, *before + typed);
    SendHotKey(rt, hwnd, vk::kMenu, kVkS);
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
