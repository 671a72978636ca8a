/*
 * Hands out handles to mutexes shared by name, and makes simulated threads wait on them. open()
 * finds or creates the state for a name, each handle shares it, and the last handle to go removes
 * the name. The table must outlive its handles, which refer back to it.
 */
#include "platform/sim/named_mutexes.h"

#include <stdexcept>

#include "platform/codes.h"
#include "platform/sim/text_units.h"

namespace fetchora::sim {

namespace wait = platform::wait;

class SimNamedMutex : public platform::INamedMutex {
 public:
  SimNamedMutex(NamedMutexTable& table, Kernel& kernel, std::shared_ptr<NamedMutexTable::State> state)
      : table_(table), kernel_(kernel), state_(std::move(state)) {}
  ~SimNamedMutex() override { table_.closeHandle(state_); }

  std::uint32_t wait(std::uint32_t timeoutMs) override {
    SimThread* self = kernel_.current();
    if (!self) throw std::logic_error("a mutex wait outside a simulated thread");
    auto st = state_;
    auto freeOrAbandoned = [st] { return !st->owner || st->owner->state == SimThread::State::Done; };
    // The owner gets it again at once, whatever the timeout; only the recursion count grows.
    if (st->owner == self) {
      ++st->recursion;
      return wait::kObject0;
    }
    if (!freeOrAbandoned()) {
      std::optional<std::uint64_t> deadline;
      // The deadline is absolute: a 200 ms timeout at 5000 gives 5200.
      if (timeoutMs != wait::kInfinite) deadline = kernel_.now() + timeoutMs;
      if (timeoutMs == 0 || !kernel_.block(freeOrAbandoned, deadline)) return wait::kTimeout;
    }
    // An owner still set here has ended, since the check above passed.
    const bool abandoned = st->owner != nullptr;
    st->owner = self;
    st->recursion = 1;
    return abandoned ? wait::kAbandoned : wait::kObject0;
  }

 private:
  NamedMutexTable& table_;
  Kernel& kernel_;
  std::shared_ptr<NamedMutexTable::State> state_;
};

std::unique_ptr<platform::INamedMutex> NamedMutexTable::open(const std::string& name) {
  // Names ignore ASCII case: "Job" and "job" share one mutex.
  const std::string key = asciiLower(name);
  auto& st = mutexes_[key];
  if (!st) {
    st = std::make_shared<State>();
    st->key = key;
  }
  ++st->handles;
  return std::make_unique<SimNamedMutex>(*this, kernel_, st);
}

bool NamedMutexTable::exists(const std::string& name) const {
  return mutexes_.count(asciiLower(name)) != 0;
}

void NamedMutexTable::closeHandle(const std::shared_ptr<State>& state) {
  if (--state->handles > 0) return;
  auto it = mutexes_.find(state->key);
  if (it != mutexes_.end() && it->second == state) mutexes_.erase(it);
}

}  // namespace fetchora::sim
