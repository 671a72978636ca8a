// Building blocks of a QQ chat window's client accessibility tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/codes.h"
#include "platform/sim/acc_node.h"

namespace fetchora::engine::testing {

using sim::AccNodePtr;

constexpr std::int32_t kRoleGrouping = 20;
constexpr std::int32_t kRoleText = 42;

inline AccNodePtr node(std::optional<std::string> name, std::int32_t role,
                       std::vector<AccNodePtr> children = {}, platform::Rect at = {0, 0, 10, 10}) {
  return sim::accObject(std::move(name), role, at, std::move(children));
}

inline AccNodePtr group(std::vector<AccNodePtr> children) {
  return node(std::nullopt, kRoleGrouping, std::move(children));
}

// An action button of an offer at an offset in the window.
inline AccNodePtr button(const std::string& name, platform::Point at = {0, 0},
                         std::int32_t role = platform::acc::kRolePushButton) {
  return node(name, role, {}, {at.X, at.Y, at.X + 60, at.Y + 20});
}

// An offer as QQ lists it: the list item named by the file, its actions.
inline AccNodePtr offer(const std::string& file, std::vector<AccNodePtr> actions) {
  std::vector<AccNodePtr> children{node(file, kRoleText)};
  for (auto& a : actions) children.push_back(std::move(a));
  return node(file, platform::acc::kRoleListItem, std::move(children));
}

// A message history of `messages` entries, each a few nodes deep.
inline AccNodePtr history(int messages) {
  std::vector<AccNodePtr> items;
  items.reserve(messages);
  for (int i = 0; i < messages; ++i) {
    items.push_back(node("msg" + std::to_string(i), platform::acc::kRoleListItem,
                         {node("text", kRoleText), button("另存为", {5, 5})}));
  }
  return node("MsgView", 33, std::move(items));
}

// A chat window with the side panel's tabs, a history and a transfer panel.
inline AccNodePtr chatWindow(std::vector<AccNodePtr> offers, int messages = 3) {
  return group({
      node("传送文件", platform::acc::kRolePageTab),
      node("消息记录", platform::acc::kRolePageTab, {history(2)}),
      history(messages),
      node("搜索", 42, {offer("in-search.txt", {button("另存为")})}),
      node("文件传输", kRoleGrouping, std::move(offers), {0, 0, 2000, 2000}),
  });
}

}  // namespace fetchora::engine::testing
