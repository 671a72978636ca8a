/*
 * Keeps the simulated processes by id; ids start at 1000 and rise by 4, so the second is 1004.
 */
#include "platform/sim/process_table.h"

namespace fetchora::sim {

platform::ProcessId ProcessTable::add(const std::string& exePath) {
  const platform::ProcessId pid = next_;
  next_ += 4;
  SimProcess p;
  p.pid = pid;
  p.exePath = exePath;
  processes_[pid] = p;
  return pid;
}

SimProcess* ProcessTable::find(platform::ProcessId pid) {
  auto it = processes_.find(pid);
  return it == processes_.end() ? nullptr : &it->second;
}

std::vector<SimProcess> ProcessTable::running() const {
  std::vector<SimProcess> out;
  for (const auto& [pid, p] : processes_)
    if (p.running) out.push_back(p);
  return out;
}

// Cuts after the last slash of either kind: "C:\Apps\a.exe" gives "a.exe", and a path ending in a
// slash gives an empty name.
std::string fileNameOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace fetchora::sim
