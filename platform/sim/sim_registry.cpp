/*
 * Keeps a registry in one map from a lower-case "hive\key" id to a key, which maps lower-case
 * value names to the spelling and the value. Reads go through find and value, which report absence
 * as null. The program's writes meet the rights check in write before a key is made or looked up,
 * while createKey and seedString skip it. Pointers from find and value point into the maps, so an
 * erase of that value ends their use.
 */
#include "platform/sim/sim_registry.h"

#include "platform/sim/text_units.h"

namespace fetchora::sim {

using platform::Hive;

namespace {

std::string hiveName(Hive hive) {
  return hive == Hive::CurrentUser ? "HKCU" : "HKLM";
}

std::string trimSlashes(std::string key) {
  while (!key.empty() && key.front() == '\\') key.erase(key.begin());
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

}  // namespace

// Outer backslashes and ASCII case do not count: "\Software\Foo\" under CurrentUser gives
// "hkcu\software\foo".
std::string SimRegistry::id(Hive hive, const std::string& key) {
  return asciiLower(hiveName(hive) + "\\" + trimSlashes(key));
}

SimRegistry::Key* SimRegistry::find(Hive hive, const std::string& key) {
  auto it = keys_.find(id(hive, key));
  return it == keys_.end() ? nullptr : &it->second;
}

void SimRegistry::createKey(Hive hive, const std::string& key) {
  // Every key on the way exists too.
  std::string path;
  // The added backslash makes the last part end like the others: "Software\Foo" registers
  // "Software", then "Software\Foo".
  for (const char c : trimSlashes(key) + "\\") {
    if (c == '\\') {
      auto& k = keys_[id(hive, path)];
      // The spelling of the first creation stays; dump shows it.
      if (k.name.empty()) k.name = hiveName(hive) + "\\" + path;
    }
    path += c;
  }
}

bool SimRegistry::keyExists(Hive hive, const std::string& key) {
  return find(hive, key) != nullptr;
}

const RegistryValue* SimRegistry::value(Hive hive, const std::string& key, const std::string& name) {
  Key* k = find(hive, key);
  if (!k) return nullptr;
  auto it = k->values.find(asciiLower(name));
  return it == k->values.end() ? nullptr : &it->second.second;
}

std::optional<std::string> SimRegistry::readString(Hive hive, const std::string& key,
                                                   const std::string& name) {
  const RegistryValue* v = value(hive, key, name);
  // A value of the other type reads as absent; nothing is converted.
  if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
  return std::get<std::string>(*v);
}

std::optional<std::uint32_t> SimRegistry::readDword(Hive hive, const std::string& key,
                                                    const std::string& name) {
  const RegistryValue* v = value(hive, key, name);
  if (!v || !std::holds_alternative<std::uint32_t>(*v)) return std::nullopt;
  return std::get<std::uint32_t>(*v);
}

bool SimRegistry::refused(Hive hive) {
  if (hive != Hive::LocalMachine || administrator_) return false;
  // Later successes do not clear this, so it keeps the last refusal.
  lastRefusal_ = 5;  // ERROR_ACCESS_DENIED
  return true;
}

void SimRegistry::seedString(Hive hive, const std::string& key, const std::string& name,
                             const std::string& value) {
  createKey(hive, key);
  // createKey has just made this key, so find cannot return null here.
  find(hive, key)->values[asciiLower(name)] = {name, value};
}

bool SimRegistry::write(Hive hive, const std::string& key, const std::string& name, RegistryValue v,
                        bool create) {
  if (refused(hive)) return false;
  if (create) createKey(hive, key);
  Key* k = find(hive, key);
  if (!k) return false;
  // The pair is replaced whole, so the latest spelling of the name and the new type win.
  k->values[asciiLower(name)] = {name, std::move(v)};
  return true;
}

bool SimRegistry::writeString(Hive hive, const std::string& key, const std::string& name,
                              const std::string& value, bool createKey) {
  return write(hive, key, name, value, createKey);
}

bool SimRegistry::writeDword(Hive hive, const std::string& key, const std::string& name, std::uint32_t value,
                             bool createKey) {
  return write(hive, key, name, value, createKey);
}

bool SimRegistry::valueExists(Hive hive, const std::string& key, const std::string& name) {
  return value(hive, key, name) != nullptr;
}

bool SimRegistry::deleteValue(Hive hive, const std::string& key, const std::string& name) {
  Key* k = find(hive, key);
  // Absence is tested before rights: deleting a missing value returns false without recording a
  // refusal.
  if (!k || !value(hive, key, name)) return false;
  if (refused(hive)) return false;
  return k->values.erase(asciiLower(name)) > 0;
}

std::map<std::string, RegistryValue> SimRegistry::dump() const {
  std::map<std::string, RegistryValue> out;
  for (const auto& [lower, k] : keys_)
    for (const auto& [lowerName, entry] : k.values) out[k.name + "\\" + entry.first] = entry.second;
  return out;
}

}  // namespace fetchora::sim
