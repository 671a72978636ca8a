/*
 * Builds the node tree that describes a chat window to accessibility clients. The builder computes
 * the layout once on construction, then walks from the root through the message view, search, link
 * and input to the optional tabs and file panel, taking the rectangles from that layout. The
 * options vary the tree's shape, such as roles, extra nodes or enumerators, without moving the
 * standard elements.
 */
#include "platform/sim/qq_chat_tree.h"

#include "platform/codes.h"
#include "platform/sim/qq_chat_layout.h"

namespace fetchora::sim {

namespace acc = platform::acc;
using platform::Rect;

namespace {

class Builder {
 public:
  Builder(const ChatTreeInput& in, const ChatTreeOptions& o) : in_(in), o_(o) {
    // The offers are dereferenced here, so the pointer must be set even for an Empty tree or a
    // closed panel.
    layout_ = layoutChat(in.width, in.height, *in.offers);
  }

  AccNodePtr root() {
    auto r = object(in_.title, acc::kRoleClient, {0, 0, in_.width, in_.height});
    if (o_.kind == ChatTree::Empty) return r;
    r->children.push_back(msgView());
    r->children.push_back(
        object("搜索", acc::kRoleText, layout_.search, {element("搜索：联系人、群", 41, layout_.search)}));
    // The title bar's links sit in a toolbar of their own.
    r->children.push_back(
        object(std::nullopt, acc::kRoleGrouping, layout_.link,
               {object("QQ空间", acc::kRoleLink, layout_.link, {element("打开", 43, layout_.link)})}));
    r->children.push_back(object("输入", acc::kRoleText, layout_.input));
    for (const auto& m : o_.markersBeforePanel) r->children.push_back(element(m, 41, layout_.search));
    if (o_.tabs) {
      r->children.push_back(element("消息记录", acc::kRolePageTab, layout_.tabHistory));
      r->children.push_back(element("传送文件", acc::kRolePageTab, layout_.tabFiles));
    }
    if (in_.panelOpen) r->children.push_back(panel());
    return r;
  }

 private:
  AccNodePtr object(std::optional<std::string> name, std::int32_t role, Rect r,
                    std::vector<AccNodePtr> kids = {}) {
    auto n = accObject(std::move(name), role, r, std::move(kids));
    // Only full objects carry the enumerator setting; simple elements are left as they are made.
    n->hasEnumerator = o_.enumerators;
    return n;
  }
  AccNodePtr element(std::optional<std::string> name, std::int32_t role, Rect r) {
    return accElement(std::move(name), role, r);
  }
  AccNodePtr action(const std::string& name, Rect r) {
    return o_.actionsAsObjects ? object(name, o_.actionRole, r) : element(name, o_.actionRole, r);
  }

  AccNodePtr msgView() {
    auto view = object("MsgView", acc::kRoleList, layout_.msgView);
    const Rect r = layout_.msgView;
    for (int i = 0; i < o_.historyNodes; ++i) {
      // Lines are 18 high at a pitch of 20 and start again at the top after twenty, so message 21
      // gets the same place as message 1.
      const Rect line{r.Left, r.Top + 20 * (i % 20), r.Right, r.Top + 20 * (i % 20) + 18};
      view->children.push_back(object(in_.title + ": 消息" + std::to_string(i + 1), acc::kRoleListItem, line,
                                      {element("消息" + std::to_string(i + 1), 41, line)}));
    }
    if (o_.historyFileCard) {
      const Rect card{r.Left, r.Bottom - 60, r.Left + 240, r.Bottom - 10};
      view->children.push_back(object("旧文件.doc", acc::kRoleListItem, card, {action("另存为", card)}));
    }
    return view;
  }

  AccNodePtr panel() {
    auto list = object("文件列表", acc::kRoleList, layout_.list);
    for (const auto& m : o_.markersInList) list->children.push_back(element(m, 41, layout_.list));
    // The layout holds one slot per offer in the same order, which makes the shared index valid as
    // long as the offers don't change after construction.
    for (std::size_t i = 0; i < in_.offers->size(); ++i)
      list->children.push_back(offer((*in_.offers)[i], layout_.slots[i]));
    auto group = object(std::nullopt, acc::kRoleGrouping, layout_.panel, {list});
    // The save-all button is a sibling of the list, not one of its items.
    if (layout_.saveAll) group->children.push_back(element("全部另存为", 43, *layout_.saveAll));
    return group;
  }

  AccNodePtr offer(const QqOffer& o, const OfferSlot& slot) {
    const std::string status = o.state == QqOffer::State::Transferring ? "正在接收" : sizeText(o.setup.bytes);
    auto item = object(o.setup.name, acc::kRoleListItem, slot.item,
                       {element(status, 41, slot.info), action(slot.actionName, slot.action)});
    // Replaces the numeric role that object() has just set with a text one.
    if (o_.textRoleOnOffers) item->role = platform::AccVariant::string("列表项目");
    return item;
  }

  // Both inputs are held by reference and must outlive the builder; buildChatTree uses it as a
  // temporary within one call.
  const ChatTreeInput& in_;
  const ChatTreeOptions& o_;
  ChatLayout layout_;
};

}  // namespace

AccNodePtr buildChatTree(const ChatTreeInput& in, const ChatTreeOptions& options) {
  if (options.kind == ChatTree::None) return nullptr;
  // The given tree is handed back as it is, and the input is not read.
  if (options.kind == ChatTree::Given) return options.given;
  return Builder(in, options).root();
}

}  // namespace fetchora::sim
