/*
 * Calls module entries by exact name and finds module factories by name or path without regard to
 * ASCII case.
 */
#include "platform/sim/sim_modules.h"

#include "platform/sim/text_units.h"

namespace fetchora::sim {

bool SimModule::call(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  // An entry called without a value receives nullopt; the result says only whether the name
  // exists.
  it->second(std::nullopt);
  return true;
}

bool SimModule::callWithU32(const std::string& name, std::uint32_t value) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  it->second(value);
  return true;
}

void ModuleRegistry::add(const std::string& pathOrName, ModuleFactory factory) {
  // A later factory replaces one whose name differs only in case.
  factories_[asciiLower(pathOrName)] = std::move(factory);
}

const ModuleFactory* ModuleRegistry::find(const std::string& pathOrName) const {
  auto it = factories_.find(asciiLower(pathOrName));
  return it == factories_.end() ? nullptr : &it->second;
}

}  // namespace fetchora::sim
