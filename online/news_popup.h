// The news pop-up (TTXGuiFonudation with its inner panel TPopInnerForm):
// what it shows, where it slides in and what its clicks do. The window
// itself is drawn by the shell behind INewsPopupWindow.
#pragma once

#include <optional>
#include <string>

#include "online/online_settings.h"
#include "online/pop_param.h"
#include "platform/types.h"

namespace fetchora::core {
struct Runtime;
}

namespace fetchora::online {

inline constexpr int kPopupWidth = 336;
inline constexpr int kPopupHeight = 217;
inline constexpr int kSlideStepPixels = 3;
inline constexpr std::uint32_t kSlideWaitMs = 2;

class NewsPopup;

class INewsPopupWindow {
 public:
  virtual ~INewsPopupWindow() = default;
  // The pop-up the window shows: its clicks go there. Called once, after
  // the pop-up has filled the window.
  virtual void attach(NewsPopup& popup) {}
  // The desktop's work area (SPI_GETWORKAREA).
  virtual platform::Rect workArea() = 0;
  // The application window becomes a tool window (WS_EX_TOOLWINDOW only):
  // the program has no task-bar button from then on.
  virtual void makeApplicationToolWindow() = 0;
  // Places the pop-up's top-left corner and shows and repaints it.
  virtual void moveTo(int left, int top) = 0;
  // The inner panel's texts, and its picture as JPEG bytes.
  virtual void showTexts(const std::string& title, const std::string& content) = 0;
  virtual void showPicture(const std::string& jpeg) = 0;
  // Refreshes the layered drawing of the skin and stops the slide timer.
  virtual void finishSlide() = 0;
  // Closing only hides the pop-up.
  virtual void hide() = 0;
};

class NewsPopup {
 public:
  // FormCreate: fetches the pop-up page into `param`, fills the inner
  // panel and, when the page was loaded, places the window just below the
  // work area; otherwise closes it. `param` is the program's
  // one set of pop-up parameters.
  NewsPopup(core::Runtime& rt, const OnlineSettings& settings, TPopParam& param, INewsPopupWindow& window);

  // Tag: the page was loaded, so the pop-up slides in.
  bool loaded() const { return loaded_; }
  int left() const { return left_; }
  int top() const { return top_; }
  int maxTop() const { return maxTop_; }

  // Timer1Timer: slides the window up to MaxTop, 3 pixels per step.
  void Timer1Timer();
  // Clicks of the title, text or picture (iTitleClick), of the details
  // button (DxPngUIButton1Click) and of the close button (BtnCloseClick).
  void iTitleClick();
  void DxPngUIButton1Click();
  void BtnCloseClick();

 private:
  void SetFormState();
  void FillInnerPanel();
  void OpenAndClose(const std::string& url);

  core::Runtime& rt_;
  TPopParam& param_;
  INewsPopupWindow& window_;
  bool loaded_ = false;
  int left_ = 0;
  int top_ = 0;
  int maxTop_ = 0;
  std::string iUrl_;
};

// The picture of a Base64 text (blanks around it ignored): the bytes when
// they are more than one and start like a JPEG image; nullopt keeps the
// picture shown.
std::optional<std::string> StrToTPicture(const std::string& text);

// Whether a pop-up's address may be opened: http or https only.
bool IsWebAddress(const std::string& url);

}  // namespace fetchora::online
