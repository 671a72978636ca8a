// What the dialogs of a chat window showed after an offer's action was
// clicked. The save stage decides from it, once, how the attempt ended
// (a SaveEvent of chat_save_state.h).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/types.h"

namespace fetchora::engine {

struct DialogSeen {
  enum class What {
    NoDialog,        // no dialog of the chat window came in time
    OtherOwner,      // none of the chat window, but one of QQ's under another window; closed
    Refused,         // a dialog came, but the click's facts say another click's; closed unfilled
    ForeignName,     // a Save-as dialog came proposing another name; closed unfilled
    UnusableTarget,  // the target cannot be made; the dialog was closed unfilled
    NotTaken,        // the dialog did not take the target in time
    Failed,          // something else went wrong on the way; the dialog was closed
    Taken,           // the dialog took the target and the row has it
  };
  What what = What::NoDialog;
  std::uint64_t found = 0;  // the sum of the handles of the dialogs that came; 0: none
  // What went wrong, in words for the diagnostics log and the user.
  std::string why;
};

// What the save stage knows when it clicks an offer's action.
struct ClickFacts {
  // Asked once a dialog came, with whether it is a folder dialog: false when
  // it is not the clicked offer's (it was open before the click, or, for a
  // folder dialog, the click hit a neighbour). Empty: every dialog is taken.
  std::function<bool(bool folderDialog)> meant;
  // Chat windows whose late dialog is awaited: such a dialog under another
  // window is left for that chat's next scan.
  std::set<platform::Hwnd> awaitingChats;
};

// The target of an offer cannot be made (a folder on a missing drive, a
// relative folder, a path too long for Windows, a file in the way).
class UnusableTarget : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fetchora::engine
