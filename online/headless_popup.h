// The news pop-up without a window of its own: where it would be and what
// it would show (the simulated desktop, tests).
#pragma once

#include <string>

#include "online/news_popup.h"
#include "platform/platform.h"

namespace fetchora::online {

// Records what a NewsPopup asks of its window, so that the outcome can be read back without
// drawing anything. Each setter overwrites the value before it, so the accessors give the latest
// state and not the steps that led there. Only the work area comes from the platform, which makes
// the recorded positions follow its desktop.
class HeadlessPopupWindow : public INewsPopupWindow {
 public:
  explicit HeadlessPopupWindow(platform::Platform& os) : os_(os) {}

  platform::Rect workArea() override { return os_.windows().workArea(); }
  void makeApplicationToolWindow() override { toolWindow_ = true; }
  void moveTo(int left, int top) override { position_ = {left, top}; }
  void showTexts(const std::string& title, const std::string& content) override {
    title_ = title;
    content_ = content;
  }
  void showPicture(const std::string& jpeg) override { picture_ = jpeg; }
  // shown() turns true here and not in moveTo(), so it is still false while the pop-up slides.
  void finishSlide() override { shown_ = true; }
  void hide() override { shown_ = false; }

  bool shown() const { return shown_; }
  bool toolWindow() const { return toolWindow_; }
  platform::Point position() const { return position_; }
  const std::string& title() const { return title_; }
  const std::string& content() const { return content_; }
  const std::string& picture() const { return picture_; }

 private:
  platform::Platform& os_;
  bool shown_ = false;
  bool toolWindow_ = false;
  platform::Point position_{};
  std::string title_, content_, picture_;
};

}  // namespace fetchora::online
