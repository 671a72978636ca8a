/*
 * Computes where a chat window's parts sit from its size and offers alone, keeping no state. The
 * side panel takes a fixed 300 pixels on the right, and the message view and input box take the
 * rest. Offers are stacked in the panel in their given order.
 */
#include "fakeqq/chat_layout.h"

namespace fakeqq {

std::wstring actionNameOf(const Offer& offer) {
  switch (offer.state) {
    case Offer::State::Resume:
      return L"继续接收";
    case Offer::State::Transferring:
      return L"取消";
    default:
      return L"另存为";
  }
}

std::wstring sizeText(long bytes) {
  if (bytes < 1024) return std::to_wstring(bytes) + L"B";
  // Whole units only, rounded down: 1536 bytes read "1KB".
  if (bytes < 1024 * 1024) return std::to_wstring(bytes / 1024) + L"KB";
  return std::to_wstring(bytes / (1024 * 1024)) + L"MB";
}

bool contains(const RECT& r, POINT p) {
  // Right and bottom edges are outside, so touching rectangles never both claim a point.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

ChatLayout layoutChat(int w, int h, const std::vector<Offer>& offers) {
  ChatLayout l;
  const int panelLeft = w - 300;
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
  int top = 90;
  for (const Offer& o : offers) {
    OfferSlot s;
    s.offerId = o.id;
    s.item = {panelLeft + 10, top, w - 20, top + 44};
    s.info = {panelLeft + 50, top + 4, w - 30, top + 20};
    s.action = {panelLeft + 150, top + 24, panelLeft + 210, top + 42};
    s.actionName = actionNameOf(o);
    l.slots.push_back(s);
    // 44 for the item and a gap of 4: tops run 90, 138, 186.
    top += 48;
    if (o.state != Offer::State::Transferring) ++waiting;
  }
  if (waiting >= 5) l.saveAll = RECT{w - 180, h - 30, w - 100, h - 10};
  return l;
}

}  // namespace fakeqq
