// QQ's 220 x 135 pop-up that announces a file with a "另存为" element.
#pragma once

#include <functional>
#include <memory>

#include "platform/sim/desktop.h"
#include "platform/sim/qq_client.h"

namespace fetchora::sim {

class QqPopup : public WindowBehaviour, public std::enable_shared_from_this<QqPopup> {
 public:
  // `saveAs` handles a click on "另存为" and returns the dialog it opened
  // that the pop-up owns, or the pop-up itself while that dialog is on its
  // way (0: none; the pop-up then closes at once).
  QqPopup(SimDesktop& desk, QqClient client, std::string sender, std::string fileName,
          std::function<Hwnd(Hwnd popup)> saveAs);
  Hwnd open();
  Hwnd handle() const { return handle_; }

  std::int64_t onMessage(Hwnd h, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) override;
  AccessibleClient accessible(Hwnd h) override;

  static constexpr Rect kSaveAs{75, 95, 135, 115};  // relative to the pop-up

 private:
  SimDesktop& desk_;
  QqClient client_;
  std::string sender_;
  std::string fileName_;
  std::function<Hwnd(Hwnd)> saveAs_;
  Hwnd handle_ = 0;
  bool pressed_ = false;
  bool clicked_ = false;
};

}  // namespace fetchora::sim
