/*
 * Works out the rectangles of a chat window's elements from its size and its list of offers,
 * keeping no state between calls. The right-hand panel hangs off one x position, 300 left of the
 * window's right edge, and the offers stack downwards inside it in list order.
 */
#include "platform/sim/qq_chat_layout.h"

namespace fetchora::sim {

using platform::Rect;

std::string actionNameOf(const QqOffer& offer) {
  switch (offer.state) {
    case QqOffer::State::Resume:
      return "继续接收";
    case QqOffer::State::Transferring:
      return "取消";
    default:
      return "另存为";
  }
}

std::string sizeText(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + "B";
  // Division rounds down, so 2047 bytes read "1KB".
  if (bytes < 1024 * 1024) return std::to_string(bytes / 1024) + "KB";
  return std::to_string(bytes / (1024 * 1024)) + "MB";
}

ChatLayout layoutChat(std::int32_t w, std::int32_t h, const std::vector<QqOffer>& offers) {
  ChatLayout l;
  const std::int32_t panelLeft = w - 300;
  l.titleBar = {0, 0, w, 32};
  l.search = {10, 40, 210, 64};
  l.link = {220, 40, 300, 64};
  l.msgView = {10, 80, panelLeft - 10, h - 180};
  l.input = {10, h - 170, panelLeft - 10, h - 50};
  l.tabHistory = {panelLeft, 50, panelLeft + 80, 74};
  l.tabFiles = {panelLeft + 90, 50, panelLeft + 170, 74};
  l.panel = {panelLeft, 80, w - 10, h - 40};
  l.list = {panelLeft + 5, 85, w - 15, h - 50};
  int waiting = 0;
  std::int32_t top = 90;
  for (const QqOffer& o : offers) {
    OfferSlot s;
    s.offerId = o.id;
    s.item = {panelLeft + 10, top, w - 20, top + 44};
    s.info = {panelLeft + 50, top + 4, w - 30, top + 20};
    s.action = {panelLeft + 150, top + 24, panelLeft + 210, top + 42};
    s.actionName = actionNameOf(o);
    // With a height of 500 the list ends at 450: the seventh item ends at 422 and shows, the
    // eighth ends at 470 and does not.
    s.onScreen = s.item.Bottom <= l.list.Bottom;
    l.slots.push_back(s);
    top += 48;
    if (o.state != QqOffer::State::Transferring) ++waiting;
  }
  if (waiting >= 5) l.saveAll = Rect{w - 170, h - 30, w - 110, h - 10};
  return l;
}

}  // namespace fetchora::sim
