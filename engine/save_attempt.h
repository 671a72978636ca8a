// How the save of one offer whose action was clicked went, and why it
// failed when it did.
#pragma once

#include <stdexcept>
#include <string>

namespace fetchora::engine {

struct SaveAttempt {
  enum class Outcome {
    Saved,           // its dialog took the target and the row has it
    NoDialog,        // no dialog of the chat window came in time
    NotOurs,         // a dialog came, but another offer's; closed unfilled
    Missed,          // QQ's list moved under the click: it reached another place
    NotTaken,        // its dialog came, but did not take the target in time
    UnusableTarget,  // the target cannot be made; the dialog was closed unfilled
  };
  Outcome outcome = Outcome::Saved;
  // What went wrong, in words for the diagnostics log and the user.
  std::string why;

  // An attempt that failed for a reason of the offer's own counts against it.
  bool countsAgainst() const {
    return outcome != Outcome::Saved && outcome != Outcome::NotOurs && outcome != Outcome::Missed;
  }
};

// The target of an offer cannot be made (a folder on a missing drive, a
// relative folder, a path too long for Windows, a file in the way).
class UnusableTarget : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fetchora::engine
