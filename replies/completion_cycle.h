// One cycle of the completion watcher: decides the outcome of the saving
// rows of one chat window and closes them when all its transfers are over.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "store/record_store.h"

namespace fetchora::replies {

// How long a target may take to appear after its offer left the chat
// window's transfer list, and how often it is looked for meanwhile.
constexpr std::uint32_t kTargetWaitMs = 3000;
constexpr std::int32_t kTargetPollMs = 100;
// Lets a message just typed leave the chat window before it is minimised
// or closed.
constexpr std::int32_t kBeforeAfterActionMs = 1500;

// True when a file or a folder exists at `path`.
bool PathExists(core::Runtime& rt, const std::string& path);

// The after-receive action (GCF.OverFile) on a chat window whose rows were
// closed; skipped while one of its transfers still offers "取消", while it
// lists an offer the program still means to take, or while a message for it
// waits for the keyboard. With `records`, offers
// given up earlier (closed failed rows without a target) are not waited for.
void FinishDoing(core::Runtime& rt, const core::TGlobalConfig& config, platform::Hwnd doHwd,
                 store::RecordStore* records = nullptr);

// Every this many cycles the watcher looks for rows left without a target
// by a chat window that went away, or by an offer its sender called back.
constexpr std::uint64_t kClosedChatCycles = 10;

// Rows that never got a target and whose offer QQ can no longer save:
// nothing else would ever decide them, and they end failed.
// - The chat window went away (closed by the contact's side or the user, or
//   its QQ quit).
// - The window is there, its list can be read, and it lists fewer offers of
//   the row's name waiting to be saved than there are such rows (the sender
//   called one back): the oldest rows of the name go, once that was so at
//   two sweeps one after the other, so that a list caught moving never ends
//   a row.
class RecordedRowSweep {
 public:
  // True when a row changed.
  bool run(core::Runtime& rt, store::RecordStore& records);

 private:
  std::set<std::int32_t> missingBefore_;
};

// The chat windows whose conversation could not be closed because QQ still
// lists one of their offers (an interrupted transfer, a dialog that never
// took the path). The next cycles give the other windows with saving rows
// their turn before such a window is looked at again, so that one listed
// offer never holds back every other conversation's outcome.
using PassedOverWindows = std::set<std::int64_t>;

class CompletionCycle {
 public:
  // `config`: the settings of the watcher's task; `passedOver` lives as
  // long as the watcher.
  CompletionCycle(core::Runtime& rt, const core::TGlobalConfig& config, store::RecordStore& records,
                  PassedOverWindows& passedOver)
      : rt_(rt), config_(config), records_(records), passedOver_(passedOver) {}

  // Runs one cycle; the caller holds the work lock. True when it closed a
  // conversation's rows. Errors of the database or of the accessibility
  // calls go to the caller.
  bool run();

 private:
  // The saving rows of the window whose turn it is: the window of the
  // newest saving row unless it was passed over and another one waits.
  std::vector<store::RevRow> readRows();
  // Decides the undecided rows of the first read; false when QQ still
  // lists one of them.
  bool decideRows(const std::vector<store::RevRow>& rows);
  void decideRow(const store::RevRow& row);
  bool overBesideListedTwin(const store::RevRow& row, const std::vector<store::RevRow>& rows);
  bool waitForTarget(const std::string& path);
  void closeRows(const std::vector<store::RevRow>& rows);

  core::Runtime& rt_;
  const core::TGlobalConfig& config_;
  store::RecordStore& records_;
  PassedOverWindows& passedOver_;
  // The window of this cycle when another than the preferred one was taken.
  std::optional<std::int64_t> turn_;
  // Rows decided in this cycle.
  std::set<std::int32_t> decided_;
};

}  // namespace fetchora::replies
