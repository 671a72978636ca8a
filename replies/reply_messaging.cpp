#include "replies/reply_messaging.h"

#include "core/text.h"
#include "platform/codes.h"

namespace fetchora::replies {

using core::Contains;
using core::ReplaceAll;
using core::Trim;
using namespace platform;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr std::string_view kTokenFileName = "<文件名>";
constexpr std::string_view kTokenNick = "<昵称>";
constexpr std::string_view kTokenCount = "<数量>";

// Replaces a token only when the text holds it.
void ReplaceToken(std::string& text, std::string_view token, std::string_view value) {
  if (Contains(text, token)) text = ReplaceAll(std::move(text), token, value);
}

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

// A line break in QQ's input box: Enter while Shift is held.
void TypeLineBreak(core::Runtime& rt, Hwnd hwnd) {
  IInput& input = rt.os.input();
  input.keyDown(vk::kShift);
  core::Delay(rt, 10);
  const std::uint32_t scan = input.scanCode(vk::kReturn);
  core::Delay(rt, 10);
  rt.os.windows().sendMessage(hwnd, wm::kKeyDown, vk::kReturn, KeyLParam(scan));
  core::Delay(rt, 10);
  input.keyUp(vk::kShift);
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
  std::string text = config.Reply.StartMsg;
  std::string list;
  int count = 0;
  for (const core::TSaveFile& item : DoArr) {
    if (item.State != 0) continue;
    list += kCrLf + item.RevFile;
    ++count;
  }
  if (count > 0) {
    ReplaceToken(text, kTokenFileName, Trim(list));
    ReplaceToken(text, kTokenNick, Trim(DoArr.front().Nick));
    SendChatMsg(rt, config, DoArr.front().txHwd, Trim(text));
  }
  core::AddLog(rt, "  StartReply() END", 1);
}

void FinishReply(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd doHwd, const std::string& Nick,
                 const std::string& SuccMsg, const std::string& FailMsg, int SuccNum) {
  const core::TReply& reply = config.Reply;
  if (reply.iEnd && !Trim(SuccMsg).empty()) {
    std::string text = reply.EndMsg;
    ReplaceToken(text, kTokenCount, std::to_string(SuccNum));
    ReplaceToken(text, kTokenFileName, Trim(SuccMsg));
    ReplaceToken(text, kTokenNick, Nick);
    SendChatMsg(rt, config, doHwd, text);
  }
  if (reply.iFail && !Trim(FailMsg).empty()) {
    std::string text = reply.FailMsg;
    ReplaceToken(text, kTokenFileName, Trim(FailMsg));
    ReplaceToken(text, kTokenNick, Nick);
    SendChatMsg(rt, config, doHwd, text);
  }
}

void SendChatMsg(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd hwnd, const std::string& text) {
  ReleaseModifiers(rt);
  if (!rt.os.windows().isWindow(hwnd) || text.empty()) return;
  InputText(rt, hwnd, text + kCrLf + config.User);
  core::Delay(rt, 400);
  SendHotKey(rt, hwnd, vk::kMenu, kVkS);
  core::Delay(rt, 100);
  ReleaseModifiers(rt);
}

void InputText(core::Runtime& rt, Hwnd hwnd, const std::string& text) {
  IInput& input = rt.os.input();
  while (input.isKeyDown(vk::kShift)) input.keyUp(vk::kShift);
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
