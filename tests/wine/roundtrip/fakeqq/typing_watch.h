// When the program last typed into one of the client's chats.
//
// Under Wine a window that takes the focus, or that comes to lie under the
// pointer, puts the desktop's Shift and Alt back to the X server's own
// keyboard, where the program's presses do not exist (wine-differences.md,
// "Keyboard state"); a line break typed at that moment goes out as "send".
// Windows has no such step, so the client keeps its windows still while a
// message is being typed (its box holds text and keys keep coming): script
// steps and dialogs wait until the message went or the typing stopped.
#pragma once

#include <windows.h>

namespace fakeqq {

class TypingWatch {
 public:
  // Longer than the program's longest pause within one message (the wait
  // before Alt+S), with room for a loaded machine.
  static constexpr DWORD kQuietMs = 2000;

  // A key message was taken; `boxHoldsText` after it.
  void noteKey(bool boxHoldsText) {
    last_ = GetTickCount();
    midMessage_ = boxHoldsText;
  }
  bool typing() const { return midMessage_ && GetTickCount() - last_ < kQuietMs; }

 private:
  DWORD last_ = 0;
  bool midMessage_ = false;
};

}  // namespace fakeqq
