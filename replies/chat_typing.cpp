#include "replies/chat_typing.h"

#include <optional>
#include <string_view>

#include "core/announced_note.h"
#include "core/text.h"
#include "platform/codes.h"
#include "replies/typing_note.h"

namespace fetchora::replies {

using namespace platform;

namespace {

// The keys stopped working at the line break that starts at unit
// `lineBreak` of the text being typed.
class BrokenAtLineBreak : public MessageNotSendable {
 public:
  BrokenAtLineBreak(const char* what, std::size_t lineBreak) : MessageNotSendable(what), at(lineBreak) {}
  std::size_t at;
};

// lParam of a key message: scan code in bits 16-23, repeat count 1.
std::int64_t KeyLParam(std::uint32_t scanCode) {
  return (static_cast<std::int64_t>(scanCode) << 16) + 1;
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

// Types `units`; throws BrokenAtLineBreak where the keys stop working.
void TypeUnits(core::Runtime& rt, Hwnd hwnd, const std::u16string& units) {
  IInput& input = rt.os.input();
  if (input.isKeyDown(vk::kShift)) {
    input.keyUp(vk::kShift);
    try {
      ConfirmKey(rt, vk::kShift, false, "Shift did not come up");
    } catch (const MessageNotSendable& e) {
      throw BrokenAtLineBreak(e.what(), 0);
    }
  }
  if (!rt.os.windows().isWindow(hwnd)) return;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
      try {
        TypeLineBreak(rt, hwnd);
      } catch (const MessageNotSendable& e) {
        throw BrokenAtLineBreak(e.what(), i);
      }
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

// True when `box` holds only the lines of `typed` after one of its line
// breaks: the chat took that line break's Enter as "send" and sent the
// lines before it (with whatever stood in the box before).
bool HoldsRestAfterLineBreak(const std::string& box, const std::string& typed) {
  if (box.empty() || box.size() >= typed.size() || !typed.ends_with(box)) return false;
  return std::string_view(typed).substr(0, typed.size() - box.size()).ends_with(core::kCrLf);
}

// What the input box showed once the text was typed.
enum class BoxAfterTyping { Holds, SentAtLastLineBreak };

// Waits until the input box holds `before` followed by `typed`. A box that
// holds only the lines after a line break that went out as "send" is taken
// as it stands: its rest is sent as a message of its own rather than left
// for the next message to carry. An empty box after a text that ends with a
// line break (an empty signature line) tells that the last line break went
// out as "send" with the whole text before it.
BoxAfterTyping ConfirmBoxText(core::Runtime& rt, Hwnd hwnd, const std::string& before,
                              const std::string& typed) {
  const std::uint32_t start = rt.os.clock().tickCount();
  for (;;) {
    const std::optional<std::string> box = rt.os.input().inputBoxText(hwnd);
    if (!box || *box == before + typed) return BoxAfterTyping::Holds;
    if (box->empty() && typed.ends_with(core::kCrLf)) return BoxAfterTyping::SentAtLastLineBreak;
    if (HoldsRestAfterLineBreak(*box, typed)) {
      core::AddLog(rt, "  SendChatMsg() split: a line break went out as send; the rest goes on its own", 1);
      return BoxAfterTyping::Holds;
    }
    if (rt.os.clock().tickCount() - start >= kBoxShowMs)
      throw BoxNotOurs("the input box does not hold the whole text");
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
// S alone, which does nothing. Where the box can be read, it tells whether
// the text went; where it cannot, Alt still reading down after the chat
// handled S does. A second Alt+S on a box already sent does nothing: QQ
// sends no empty message.
void SendBox(core::Runtime& rt, Hwnd hwnd, bool boxReadable) {
  for (int attempt = 1;; ++attempt) {
    const bool altHeld = SendHotKey(rt, hwnd, vk::kMenu, kVkS);
    if (boxReadable ? BoxWasSent(rt, hwnd) : altHeld) return;
    if (attempt == kKeyAttempts) throw MessageNotSendable("the chat did not take Alt+S");
    ReleaseModifiers(rt);
  }
}

// Part of the message went: it is finished, never dropped, and the offers
// it announces count as announced.
void Begun(core::Runtime& rt, core::WaitingReply& message) {
  message.begun = true;
  if (message.announces.empty()) return;
  core::AnnouncementTyped(rt, true);
  message.announces.clear();
}

}  // namespace

void TypeReply(core::Runtime& rt, core::WaitingReply& message) {
  IInput& input = rt.os.input();
  const Hwnd hwnd = message.chat;
  if (message.inBox) {
    SendBox(rt, hwnd, input.inputBoxText(hwnd).has_value());
    message.inBox = false;
    ForgetTyping(rt);
  }
  if (message.text.empty()) return;
  const std::u16string units = core::Utf8ToUtf16(message.text);
  // What stood in the box before stays in front of the typed text.
  const std::optional<std::string> before = input.inputBoxText(hwnd);
  // Should this copy end while it types, the next one finds the part typed
  // and knows which offers the message announces.
  core::NoteAnnouncing(rt, message.begun ? std::vector<core::AnnouncedOffer>{} : message.announces);
  NoteTyping(rt, {hwnd, before, message.text});
  try {
    TypeUnits(rt, hwnd, units);
  } catch (const BrokenAtLineBreak& e) {
    // The line break itself is where the two parts meet.
    const std::size_t rest = e.at == 0 ? 0 : e.at + 2;
    message.text = core::Utf16ToUtf8(std::u16string_view(units).substr(std::min(rest, units.size())));
    message.inBox = message.inBox || e.at > 0;
    if (e.at > 0) Begun(rt, message);
    throw;
  }
  const std::string typed = message.text;
  message.text.clear();
  message.inBox = true;
  Begun(rt, message);
  core::Delay(rt, 400);
  const bool sent = before && ConfirmBoxText(rt, hwnd, *before, typed) == BoxAfterTyping::SentAtLastLineBreak;
  if (!sent) SendBox(rt, hwnd, before.has_value());
  message.inBox = false;
  ForgetTyping(rt);
}

void InputText(core::Runtime& rt, Hwnd hwnd, const std::string& text) {
  TypeUnits(rt, hwnd, core::Utf8ToUtf16(text));
}

bool SendHotKey(core::Runtime& rt, Hwnd hwnd, std::uint32_t modifier, std::uint32_t key) {
  IInput& input = rt.os.input();
  input.keyDown(modifier);
  // As for a line break: the written waits run once the modifier reads down.
  ConfirmKey(rt, modifier, true, "the modifier did not go down");
  core::Delay(rt, 10);
  const std::int64_t lParam = KeyLParam(input.scanCode(key));
  core::Delay(rt, 10);
  ConfirmStillDown(rt, modifier, "the modifier did not go down");
  rt.os.windows().sendMessage(hwnd, wm::kKeyDown, key, lParam);
  const bool held = input.isKeyDownGlobally(modifier);
  core::Delay(rt, 10);
  rt.os.windows().sendMessage(hwnd, wm::kKeyUp, key, lParam);
  core::Delay(rt, 10);
  input.keyUp(modifier);
  core::Delay(rt, 10);
  // The desktop may still see Alt held for a moment; insist twice.
  if (input.isKeyDown(vk::kMenu)) input.keyUp(modifier);
  core::Delay(rt, 20);
  if (input.isKeyDown(vk::kMenu)) input.keyUp(modifier);
  return held;
}

}  // namespace fetchora::replies
