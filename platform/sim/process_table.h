// The processes of the simulated machine.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::sim {

struct SimProcess {
  platform::ProcessId pid = 0;
  std::string exePath;  // full Windows path of the program file
  bool running = true;
  bool imagePathRefused = false;  // OpenProcess fails for it
  std::optional<int> exitCode;
};

class ProcessTable {
 public:
  platform::ProcessId add(const std::string& exePath);
  SimProcess* find(platform::ProcessId pid);
  std::vector<SimProcess> running() const;
  const std::map<platform::ProcessId, SimProcess>& all() const { return processes_; }

 private:
  std::map<platform::ProcessId, SimProcess> processes_;
  platform::ProcessId next_ = 1000;
};

// The file-name part of a Windows path.
std::string fileNameOf(const std::string& path);

}  // namespace fetchora::sim
