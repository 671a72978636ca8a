// The fake client's windows and the script that drives them: each account's
// hidden "qqexchangewnd_shortcut_prefix_<account>" window and the chats.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakeqq/chat_window.h"
#include "fakeqq/journal.h"
#include "fakeqq/kill_points.h"
#include "fakeqq/script.h"

namespace fakeqq {

class QqWorld {
 public:
  // `boxReadable` false: the chats' input boxes cannot be read from outside.
  QqWorld(Journal& journal, KillPoints& kills, std::vector<Step> steps, std::wstring receiveFolder,
          bool boxReadable = true);
  ~QqWorld();
  QqWorld(const QqWorld&) = delete;
  QqWorld& operator=(const QqWorld&) = delete;

  // Runs the steps on a timer of the calling thread, which must serve its
  // message queue. The thread's loop ends after "qq.quit".
  void start();

 private:
  static LRESULT CALLBACK tickerProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
  void runDue();
  void run(const Step& s);
  ChatWindow& chat(const Step& s);
  QqOffer offerOf(const Step& s) const;
  // A step with "after_closed=CHAT" waits (and the steps after it) until that chat's window is gone,
  // one with "after_ack=NAME" until NAME.ack is in the output folder.
  bool waiting(const Step& s);
  // Every step waits while the program types into a chat (TypingWatch).
  bool heldByTyping();

  Journal& journal_;
  KillPoints& kills_;
  std::vector<Step> steps_;
  std::wstring receiveFolder_;
  bool boxReadable_;
  std::size_t next_ = 0;
  DWORD start_ = 0;
  HWND ticker_ = nullptr;  // a message-only window whose timer runs the steps
  std::map<std::wstring, HWND> exchange_;
  std::map<std::wstring, std::unique_ptr<ChatWindow>> chats_;
  UnfinishedTargets unfinished_;
  TypingWatch typing_;
  std::size_t heldStep_ = SIZE_MAX;  // the step last reported as held back
};

}  // namespace fakeqq
