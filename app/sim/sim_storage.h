// The simulated disk under the record database: an SQLite VFS over the
// host's, made the default while a run lives. It keeps the file locks per
// simulated process, as the operating system does, so that a process ended
// by force lets go of them without its connection ever running again; it
// remembers what each write replaced until the file is synced, so that a
// kill can also lose writes that had not reached the disk; and it can give
// each sync the time a disk takes, so that a kill may land inside a commit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/kernel.h"

struct sqlite3_vfs;

namespace fetchora::simrun {

class SimStorage {
 public:
  explicit SimStorage(sim::Kernel& kernel);
  ~SimStorage();
  SimStorage(const SimStorage&) = delete;
  SimStorage& operator=(const SimStorage&) = delete;

  // Simulated ms each sync of a database file takes (0: none).
  void setSyncMs(std::uint32_t ms) { syncMs_ = ms; }

  struct KillOutcome {
    int unsyncedWrites = 0;  // writes of the process since its files' last sync
    int lost = 0;            // of those, the ones undone
  };
  // The process ended by force: its locks go and its open files are never
  // used again. `keepWrite` decides, newest first, whether each write not
  // yet synced reached the disk; without it every write stays (the
  // operating system has them, as after a process's end).
  KillOutcome kill(platform::ProcessId pid, const std::function<bool()>& keepWrite);

  // --- used by the VFS ---------------------------------------------------
  struct Handle;
  struct Undo {
    platform::ProcessId writer = 0;
    std::int64_t offset = 0;
    std::string before;  // the bytes the write replaced (those that existed)
    std::int64_t sizeBefore = 0;
  };
  struct PathState {
    std::map<Handle*, int> locks;  // lock level of every handle that holds one
    std::vector<Undo> unsynced;
  };
  sim::Kernel& kernel() { return kernel_; }
  std::mutex& mutex() { return mutex_; }
  PathState& path(const std::string& name) { return paths_[name]; }
  std::vector<Handle*>& handles() { return handles_; }
  std::uint32_t syncMs() const { return syncMs_; }
  sqlite3_vfs* host() const { return host_; }

 private:
  sim::Kernel& kernel_;
  std::mutex mutex_;  // guards paths_ and handles_; never held across a wait
  std::map<std::string, PathState> paths_;
  std::vector<Handle*> handles_;
  std::uint32_t syncMs_ = 0;
  sqlite3_vfs* host_ = nullptr;      // the host's VFS without locks
  sqlite3_vfs* previous_ = nullptr;  // the default before this one
  std::unique_ptr<sqlite3_vfs> vfs_;
  std::string name_;
};

}  // namespace fetchora::simrun
