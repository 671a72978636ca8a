// The news pop-up's window (TTXGuiFonudation with its inner panel
// TPopInnerForm): a layered top-most window at the bottom right of the work
// area, drawn by itself: title, text, picture, a details button and a close
// button. It has no task-bar button and takes no focus when it moves.
#pragma once

#include <windows.h>

#include <string>

#include "app/win32/view/gdi.h"
#include "online/news_popup.h"

namespace fetchora::win32::view {

class NewsPopupWindow : public online::INewsPopupWindow {
 public:
  // `application` is the program's hidden application window, `main` the
  // main window it owns, which carries the task-bar button.
  NewsPopupWindow(HWND application, HWND main);
  ~NewsPopupWindow() override;
  NewsPopupWindow(const NewsPopupWindow&) = delete;
  NewsPopupWindow& operator=(const NewsPopupWindow&) = delete;

  platform::Rect workArea() override;
  void makeApplicationToolWindow() override;
  void moveTo(int left, int top) override;
  void showTexts(const std::string& title, const std::string& content) override;
  void showPicture(const std::string& jpeg) override;
  void finishSlide() override;
  void hide() override;
  void attach(online::NewsPopup& popup) override { popup_ = &popup; }

  HWND handle() const { return hwnd_; }
  // A picture of the page is shown (the built-in one otherwise).
  bool hasPicture() const { return static_cast<bool>(picture_); }

  static LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

 private:
  LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp);
  void paint();
  void click(POINT at);

  HWND application_;
  HWND main_;
  HWND hwnd_ = nullptr;
  online::NewsPopup* popup_ = nullptr;
  std::wstring title_, content_;
  UniqueResource<GdiObjectTraits<HBITMAP>> picture_;
  UniqueFont titleFont_, textFont_;
};

}  // namespace fetchora::win32::view
