// One cycle of the completion watcher: decides the outcome of the saving
// rows of one chat window and closes them when all its transfers are over.
#pragma once

#include <cstdint>
#include <string>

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
// closed; skipped while one of its transfers still offers "取消".
void FinishDoing(core::Runtime& rt, const core::TGlobalConfig& config, platform::Hwnd doHwd);

class WathFileCycle {
 public:
  // `config`: the settings of the watcher's task.
  WathFileCycle(core::Runtime& rt, const core::TGlobalConfig& config, store::RecordStore& records)
      : rt_(rt), config_(config), records_(records) {}

  // Runs one cycle; the caller holds the work lock. True when it closed a
  // conversation's rows. Errors of the database or of the accessibility
  // calls go to the caller.
  bool run();

 private:
  // Decides the undecided rows of the first read; false when QQ still
  // lists one of them.
  bool decideRows(const std::vector<store::RevRow>& rows);
  void decideRow(const store::RevRow& row);
  bool waitForTarget(const std::string& path);
  void closeRows(const std::vector<store::RevRow>& rows);

  core::Runtime& rt_;
  const core::TGlobalConfig& config_;
  store::RecordStore& records_;
};

}  // namespace fetchora::replies
