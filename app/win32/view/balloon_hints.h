// The balloon hints of the form's controls: one tooltip window, one tool
// per control that has a hint to show.
#pragma once

#include <windows.h>

#include <string>

namespace fetchora::win32::view {

class BalloonHints {
 public:
  BalloonHints(HWND owner, HFONT font, int dpi);
  ~BalloonHints();
  BalloonHints(const BalloonHints&) = delete;
  BalloonHints& operator=(const BalloonHints&) = delete;

  // Shows `hint` over `control`; an empty hint removes the tool.
  void set(HWND control, const std::string& hint);

 private:
  HWND tip_ = nullptr;
};

}  // namespace fetchora::win32::view
