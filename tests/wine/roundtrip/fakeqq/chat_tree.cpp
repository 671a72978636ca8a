// The chat window's accessibility tree, in the shape QQ gives it and as the
// simulated desktop builds it: the message view "MsgView" (with an older
// file card of its own), the search box, the title bar's link inside a
// toolbar, the input box, the side panel's tabs and, once files came, the
// transfer list with one list item per offer whose action is "另存为",
// "继续接收" or "取消", and "全部另存为" below it. The messages this window
// sent stand first in "MsgView".
#include "fakeqq/chat_window.h"
#include "platform/codes.h"
#include "platform/sim/qq_chat_tree.h"
#include "platform/win32/utf.h"

namespace fakeqq {

using fetchora::platform::Rect;
using fetchora::sim::AccNodePtr;

AccNodePtr ChatWindow::tree() const {
  RECT w{};
  GetWindowRect(hwnd_, &w);
  fetchora::sim::ChatTreeInput in;
  in.title = fetchora::win32::toUtf8(setup_.title);
  in.width = w.right - w.left;
  in.height = w.bottom - w.top;
  in.offers = &offers_;
  in.panelOpen = panelOpen_;
  fetchora::sim::ChatTreeOptions options;
  options.historyNodes = 0;  // the sent messages instead
  AccNodePtr root = fetchora::sim::buildChatTree(in, options);

  const AccNodePtr& view = root->children.front();  // "MsgView"
  const Rect box = layout().msgView;
  std::vector<AccNodePtr> lines;
  for (const std::wstring& sent : sent_) {
    const std::int32_t top = box.Top + 20 * static_cast<std::int32_t>(lines.size());
    const Rect r{box.Left, top, box.Right, top + 18};
    const std::string text = fetchora::win32::toUtf8(sent);
    lines.push_back(fetchora::sim::accObject(
        "我: " + text, fetchora::platform::acc::kRoleListItem, r,
        {fetchora::sim::accElement(text, fetchora::platform::acc::kRoleStaticText, r)}));
  }
  view->children.insert(view->children.begin(), lines.begin(), lines.end());
  return root;
}

}  // namespace fakeqq
