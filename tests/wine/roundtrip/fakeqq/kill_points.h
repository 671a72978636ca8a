// Moments at which a test ends the receiving program by force (taskkill
// /F), given with --kill-at in the order they are to come, e.g.
//   --kill-at typing@alice,folder@alice,saveas@bob,transfer@bob --kill-typing-units 12
//   typing     the chat's input box has taken that many units of a message;
//              typing=TEXT: of a message that begins with TEXT
//   saveas     a Save-as dialog of the chat has just been made
//   folder     a folder dialog ("浏览文件夹") of the chat has just been made
//   transfer   a transfer of the chat has started
// Only the first point not reached yet is armed. At a typing or dialog
// point the client stops right there (the program's call into it waits);
// at a transfer point the transfer goes on but does not end. Either way
// the journal says "kill point N KIND CHAT" and kill-N.flag appears in the
// output folder; the client goes on when kill-N.ack appears (the test
// killed the program) or after kHoldCapMs. A test device, not QQ's
// behaviour: it pins the moment of the kill on a machine of any speed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "fakeqq/journal.h"

namespace fakeqq {

class KillPoints {
 public:
  enum class Kind { Typing, SaveAs, Folder, Transfer };
  struct Point {
    Kind kind;
    std::wstring chat;
    std::wstring beginning;  // typing: what the box must begin with
  };
  static constexpr DWORD kHoldCapMs = 30000;

  // `list`: "KIND@CHAT,..."; throws std::invalid_argument for a bad entry.
  KillPoints(Journal& journal, const std::wstring& list, int typingUnits);

  // Whether the first point not reached yet is this one.
  bool armed(Kind kind, const std::wstring& chat) const;
  // Whether a box that holds `box` is at the armed typing point of the chat.
  bool typedFar(const std::wstring& chat, const std::wstring& box) const;
  // The armed point is reached: its flag is written; returns its name
  // ("kill-N"), which released() takes.
  std::wstring reach();
  bool released(const std::wstring& name, DWORD since) const;
  // reach() and wait with the calling thread until released.
  void holdHere();

 private:
  Journal& journal_;
  std::vector<Point> points_;
  std::size_t next_ = 0;
  int typingUnits_;
};

}  // namespace fakeqq
