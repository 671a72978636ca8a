/*
 * Plays the chat window's side of the conversation for the tests: messages posted to it become
 * input text, sent texts, and counts or times that a test reads afterwards. Key messages go
 * through a check of their lParam before they act, and modifiers are read from the desktop's input
 * state, not from the message. The accessibility tree is built anew from the current offers and
 * history at each request.
 */
#include "chat_window_stub.h"

#include "core/text.h"
#include "platform/codes.h"

namespace fetchora::replies::testing {

using namespace platform;

namespace {
constexpr std::int32_t kRoleClient = 10;
constexpr std::int32_t kRoleList = 33;
constexpr std::uint64_t kVkS = 0x53;
}  // namespace

std::int64_t ChatWindowStub::onMessage(Hwnd, std::uint32_t message, std::uint64_t wParam,
                                       std::int64_t lParam) {
  // Each message adds one UTF-16 code unit, so a character outside the basic plane takes two
  // messages, high surrogate first.
  if (message == wm::kImeChar) inputBox.push_back(static_cast<char16_t>(wParam));
  if (message == wm::kKeyDown) onKeyDown(wParam, lParam);
  if (message == wm::kKeyUp && !keyLParamOk(wParam, lParam)) ++badKeyMessages;
  if (message == wm::kSysCommand) {
    sysCommands.push_back(wParam);
    sysCommandAt.push_back(desk_.kernel().now());
  }
  return 0;
}

bool ChatWindowStub::keyLParamOk(std::uint64_t vk, std::int64_t lParam) {
  const std::uint32_t scan = desk_.input().scanCode(static_cast<std::uint32_t>(vk));
  // Repeat count 1 in the low word and the scan code from bit 16: scan code 0x1C gives 0x1C0001.
  // Key-up messages are held to the same value.
  return lParam == (static_cast<std::int64_t>(scan) << 16) + 1;
}

void ChatWindowStub::onKeyDown(std::uint64_t vk, std::int64_t lParam) {
  if (!keyLParamOk(vk, lParam)) ++badKeyMessages;
  IInput& input = desk_.input();
  if (vk == vk::kReturn) {
    // Enter without Shift leaves the box unchanged and counts as bad, a second time if its lParam
    // was wrong too.
    if (!input.isKeyDown(vk::kShift)) {
      ++badKeyMessages;
      return;
    }
    inputBox += u"\r\n";
    ++lineBreaks;
  } else if (vk == kVkS && input.isKeyDown(vk::kMenu)) {
    sent.push_back(core::Utf16ToUtf8(inputBox));
    sentAt.push_back(desk_.kernel().now());
    inputBox.clear();
  }
}

sim::AccessibleClient ChatWindowStub::accessible(Hwnd) {
  if (tree) return {true, tree};
  std::vector<sim::AccNodePtr> offers;
  // The set iterates in name order, so the listed offers are sorted rather than in order of
  // arrival.
  for (const std::string& name : transferring)
    offers.push_back(sim::accObject(name, acc::kRoleListItem, {10, 10, 200, 40},
                                    {sim::accElement("取消", acc::kRolePushButton, {150, 20, 180, 30})}));
  std::vector<sim::AccNodePtr> messages;
  for (const std::string& name : history)
    messages.push_back(sim::accObject(name, acc::kRoleListItem, {10, 10, 200, 40},
                                      {sim::accElement("另存为", acc::kRolePushButton, {150, 20, 180, 30})}));
  auto root = sim::accObject(
      "Alice", kRoleClient, {0, 0, 600, 520},
      {sim::accObject("MsgView", kRoleList, {0, 0, 400, 400}, std::move(messages)),
       sim::accObject("传送文件", acc::kRolePageTab, {400, 0, 600, 400},
                      {sim::accObject("文件列表", kRoleList, {400, 20, 600, 400}, std::move(offers))})});
  return {true, root};
}

}  // namespace fetchora::replies::testing
