// What a scenario run keeps about the program copies it launched and the
// user's pending inputs, for the steps and the report.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::app {
class Program;
}

namespace fetchora::simrun {

// The main window as it stood when last looked at.
struct ProgramSnapshot {
  std::map<std::string, std::string> ui;  // RevNum, BtnPlan, window
  std::array<std::vector<std::string>, 4> log;
  bool taskRunning = false;
  std::string dataFolder;
};

struct ProgramSlot {
  platform::ProcessId pid = 0;
  app::Program* program = nullptr;  // while its main window exists
  bool running = false;
  std::optional<int> exitCode;
  bool killed = false;  // ended by force (program.kill)
  std::string failure;
  std::optional<ProgramSnapshot> snapshot;
};

// A copy of the program ended by force, and what the disk kept.
struct KillRecord {
  std::uint64_t at = 0;
  platform::ProcessId pid = 0;
  int unsyncedWrites = 0;  // database writes not yet synced at the kill
  int lost = 0;            // of those, the ones that never reached the disk
  // The chats whose input box held text at the kill: chat id -> the text.
  std::map<std::string, std::string> inputs;
};

struct RunState {
  std::vector<std::shared_ptr<ProgramSlot>> programs;
  std::vector<KillRecord> kills;
  std::optional<std::string> pendingInput;  // the next input box's text
  std::vector<std::string> errors;          // steps that could not be carried out
};

// Reads the main window of a live program into its slot (UI thread or
// between threads).
void TakeSnapshot(ProgramSlot& slot);

}  // namespace fetchora::simrun
