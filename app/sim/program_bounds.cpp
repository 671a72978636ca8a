/*
 * Gathers limits of the engine and the completion watcher into one JSON object, read from their
 * own constants and the main form's control table, so a changed constant shows here without an
 * edit.
 */
#include "app/sim/program_bounds.h"

#include <string>

#include "engine/chat_save_state.h"
#include "engine/save_dialogs.h"
#include "engine/target_check.h"
#include "replies/completion_cycle.h"
#include "replies/completion_watcher.h"
#include "shell/control_table.h"

namespace fetchora::simrun {

using nlohmann::json;

namespace {

// The choices of the listen-interval box, in seconds.
json ListenChoices() {
  json out = json::array();
  // Without a control of this name the list stays empty; an item with no leading number makes
  // std::stoi throw.
  for (const shell::ControlSpec& c : shell::MainFormControls())
    if (c.name == "EdtCkFileTime")
      for (const std::string& item : c.items) out.push_back(std::stoi(item));
  return out;
}

}  // namespace

json ProgramBounds() {
  namespace retry = engine::retry_bound;
  namespace dialog = engine::dialog_timing;
  // Every pair starts with a string, so nlohmann::json builds an object, not an array. The
  // closed-chat sweep is cycles times pause: changing kCyclePauseMs moves it and watcher_pause_ms
  // together.
  return {
      {"attempts", retry::kAttempts},
      {"attempt_span_ms", retry::kSpanMs},
      {"late_dialog_hold_ms", retry::kLateDialogMs},
      {"chat_busy_ms", retry::kChatBusyMs},
      {"closed_chat_sweep_ms", replies::kClosedChatCycles * replies::kCyclePauseMs},
      {"dialog_wait_ms", dialog::kFindLimit},
      {"save_all_wait_ms", dialog::kFindAllLimit},
      {"fill_wait_ms", dialog::kFillLimit},
      {"record_again_ms", dialog::kRecordLimit},
      {"target_wait_ms", replies::kTargetWaitMs},
      {"watcher_pause_ms", replies::kCyclePauseMs},
      {"max_path_units", engine::target_limits::kMaxPathUnits},
      {"max_folder_units", engine::target_limits::kMaxFolderUnits},
      {"listen_seconds", ListenChoices()},
  };
}

}  // namespace fetchora::simrun
