// The accessibility tree of a QQ chat window's client area.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/acc_node.h"
#include "platform/sim/qq_offer.h"

namespace fetchora::sim {

// Given: the test's own tree (`given`) instead of QQ's, for shapes QQ does
// not build.
enum class ChatTree { Standard, Empty, None, Given };

struct ChatTreeOptions {
  ChatTree kind = ChatTree::Standard;
  int historyNodes = 3;           // messages below "MsgView"
  bool historyFileCard = true;    // an older file message with its own "另存为" inside "MsgView"
  bool tabs = true;               // the side panel's tabs "消息记录" and "传送文件"
  std::int32_t actionRole = 43;   // push button; 41 shows the actions as static texts
  bool actionsAsObjects = false;  // actions are full objects instead of simple elements
  bool enumerators = true;        // objects offer IEnumVARIANT
  bool textRoleOnOffers = false;  // offers answer their role as a string
  std::vector<std::string> markersBeforePanel;  // named nodes ("AllianceName", "QQ FIND", ...)
  std::vector<std::string> markersInList;       // the same, first in the offer list
  AccNodePtr given;                             // the whole client tree for ChatTree::Given
};

struct ChatTreeInput {
  std::string title;
  std::int32_t width = 0;
  std::int32_t height = 0;
  const std::vector<QqOffer>* offers = nullptr;
  bool panelOpen = false;  // the file panel shows since the first offer came
};

// Null for ChatTree::None.
AccNodePtr buildChatTree(const ChatTreeInput& in, const ChatTreeOptions& options);

}  // namespace fetchora::sim
