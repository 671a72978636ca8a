/*
 * Simulates the small window that announces an incoming file. It opens in the corner of the work
 * area, describes its elements to accessibility clients, and turns one click on the save element
 * into a call of saveAs_. What that callback returns decides whether the pop-up stays or closes.
 */
#include "platform/sim/qq_popup.h"

#include "platform/codes.h"

namespace fetchora::sim {

namespace wm = platform::wm;

QqPopup::QqPopup(SimDesktop& desk, QqClient client, std::string sender, std::string fileName,
                 std::function<Hwnd(Hwnd)> saveAs)
    : desk_(desk),
      client_(std::move(client)),
      sender_(std::move(sender)),
      fileName_(std::move(fileName)),
      saveAs_(std::move(saveAs)) {}

Hwnd QqPopup::open() {
  const Rect area = desk_.windows().workArea();
  SimWindow w;
  w.className = "TXGuiFoundation";
  w.title = "";
  w.rect = {area.Right - 230, area.Bottom - 145, area.Right - 10, area.Bottom - 10};
  w.topmost = true;
  w.process = client_.pid;
  w.thread = client_.thread;
  w.behaviour = shared_from_this();
  handle_ = desk_.simWindows().open(std::move(w), false);
  return handle_;
}

std::int64_t QqPopup::onMessage(Hwnd h, std::uint32_t message, std::uint64_t, std::int64_t lParam) {
  const Point p{platform::mouseLParamX(lParam), platform::mouseLParamY(lParam)};
  // A press elsewhere clears the flag, so a click counts only when both press and release fall
  // inside the element.
  if (message == wm::kLButtonDown) pressed_ = kSaveAs.contains(p);
  if (message != wm::kLButtonUp || !pressed_ || !kSaveAs.contains(p) || clicked_) return 0;
  pressed_ = false;
  // Set before the callback runs, so the pop-up calls it at most once.
  clicked_ = true;
  const Hwnd dialog = saveAs_ ? saveAs_(h) : 0;
  // The callback may itself have closed the pop-up, hence the look-up first.
  if (!dialog && desk_.simWindows().table().exists(h)) desk_.simWindows().close(h);
  return 0;
}

AccessibleClient QqPopup::accessible(Hwnd) {
  const std::int32_t kRoleClient = 10, kRoleGrouping = 20, kRoleText = 41, kRoleButton = 43;
  auto group = accObject(
      "文件传输", kRoleGrouping, {10, 55, 210, 125},
      {accElement(fileName_, kRoleText, {15, 60, 205, 78}),
       accElement("接收", kRoleButton, {15, 95, 65, 115}), accElement("另存为", kRoleButton, kSaveAs),
       accElement("拒绝", kRoleButton, {145, 95, 205, 115})});
  auto root = accObject("", kRoleClient, {0, 0, 220, 135},
                        {accElement(sender_ + " 发来文件", kRoleText, {10, 30, 210, 50}), group});
  return {true, root};
}

}  // namespace fetchora::sim
