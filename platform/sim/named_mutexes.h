// Named mutexes shared by the simulated processes. A mutex is owned by a
// thread; when that thread ends, the next waiter gets it abandoned.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/sim/kernel.h"
#include "platform/system.h"

namespace fetchora::sim {

class NamedMutexTable {
 public:
  explicit NamedMutexTable(Kernel& kernel) : kernel_(kernel) {}
  std::unique_ptr<platform::INamedMutex> open(const std::string& name);
  bool exists(const std::string& name) const;

  struct State {
    std::string key;
    SimThread* owner = nullptr;
    int recursion = 0;
    int handles = 0;
  };

 private:
  friend class SimNamedMutex;
  void closeHandle(const std::shared_ptr<State>& state);

  Kernel& kernel_;
  std::map<std::string, std::shared_ptr<State>> mutexes_;
};

}  // namespace fetchora::sim
