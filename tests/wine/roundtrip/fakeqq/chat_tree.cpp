// The chat window's accessibility tree, in the shape QQ gives it: the
// message view "MsgView" (with an older file card of its own), the search
// box, the title bar's link inside a toolbar, the input box, the side
// panel's tabs and, once files came, the transfer list with one list item
// per offer whose action is "另存为" or "取消", and "全部另存为" below it.
#include "fakeqq/chat_window.h"

namespace fakeqq {

namespace {

constexpr long kRoleClient = 10;
constexpr long kRoleGrouping = 20;
constexpr long kRoleLink = 30;
constexpr long kRoleList = 33;
constexpr long kRoleListItem = 34;
constexpr long kRolePageTab = 37;
constexpr long kRoleStaticText = 41;
constexpr long kRoleText = 42;
constexpr long kRolePushButton = 43;

class TreeBuilder {
 public:
  explicit TreeBuilder(POINT origin) : origin_(origin) {}

  AccSpec object(std::optional<std::wstring> name, long role, const RECT& r,
                 std::vector<AccSpec> kids = {}) const {
    AccSpec s;
    s.name = std::move(name);
    s.role = role;
    s.place = onScreen(r);
    s.children = std::move(kids);
    return s;
  }
  AccSpec element(std::wstring name, long role, const RECT& r) const {
    AccSpec s = object(std::move(name), role, r);
    s.object = false;
    return s;
  }

 private:
  RECT onScreen(const RECT& r) const {
    return {r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y};
  }
  POINT origin_;
};

}  // namespace

AccSpec ChatWindow::tree() const {
  RECT w{};
  GetWindowRect(hwnd_, &w);
  const ChatLayout l = layout();
  const TreeBuilder b({w.left, w.top});
  const RECT whole{0, 0, w.right - w.left, w.bottom - w.top};

  AccSpec view = b.object(L"MsgView", kRoleList, l.msgView);
  int line = 0;
  for (const std::wstring& text : sent_) {
    const RECT r{l.msgView.left, l.msgView.top + 20 * line, l.msgView.right, l.msgView.top + 20 * line + 18};
    view.children.push_back(
        b.object(L"我: " + text, kRoleListItem, r, {b.element(text, kRoleStaticText, r)}));
    ++line;
  }
  const RECT card{l.msgView.left, l.msgView.bottom - 60, l.msgView.left + 240, l.msgView.bottom - 10};
  view.children.push_back(
      b.object(L"旧文件.doc", kRoleListItem, card, {b.element(L"另存为", kRolePushButton, card)}));

  AccSpec root = b.object(setup_.title, kRoleClient, whole);
  root.children.push_back(view);
  root.children.push_back(
      b.object(L"搜索", kRoleText, l.search, {b.element(L"搜索：联系人、群", kRoleStaticText, l.search)}));
  root.children.push_back(
      b.object(std::nullopt, kRoleGrouping, l.link,
               {b.object(L"QQ空间", kRoleLink, l.link, {b.element(L"打开", kRolePushButton, l.link)})}));
  root.children.push_back(b.object(L"输入", kRoleText, l.input));
  root.children.push_back(b.element(L"消息记录", kRolePageTab, l.tabHistory));
  root.children.push_back(b.element(L"传送文件", kRolePageTab, l.tabFiles));
  if (!panelOpen_) return root;

  AccSpec list = b.object(L"文件列表", kRoleList, l.list);
  for (std::size_t i = 0; i < offers_.size(); ++i) {
    const Offer& o = offers_[i];
    const OfferSlot& s = l.slots[i];
    const std::wstring status = o.state == Offer::State::Transferring ? L"正在接收" : sizeText(o.bytes);
    list.children.push_back(b.object(
        o.name, kRoleListItem, s.item,
        {b.element(status, kRoleStaticText, s.info), b.element(s.actionName, kRolePushButton, s.action)}));
  }
  AccSpec panel = b.object(std::nullopt, kRoleGrouping, l.panel, {list});
  if (l.saveAll) panel.children.push_back(b.element(L"全部另存为", kRolePushButton, *l.saveAll));
  root.children.push_back(panel);
  return root;
}

}  // namespace fakeqq
