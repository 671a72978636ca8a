// Libraries the simulated system can load: each registered under a full
// path (the file must exist in the simulated file system) or a bare file
// name (a system library found on the search path).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/system.h"

namespace fetchora::sim {

// A library whose exports are plain functions.
class SimModule : public platform::IModule {
 public:
  using Entry = std::function<void(std::optional<std::uint32_t>)>;
  explicit SimModule(std::map<std::string, Entry> entries) : entries_(std::move(entries)) {}
  bool hasEntry(const std::string& name) override { return entries_.count(name) != 0; }
  bool call(const std::string& name) override;
  bool callWithU32(const std::string& name, std::uint32_t value) override;

 private:
  std::map<std::string, Entry> entries_;
};

using ModuleFactory = std::function<std::unique_ptr<platform::IModule>()>;

class ModuleRegistry {
 public:
  void add(const std::string& pathOrName, ModuleFactory factory);
  // The factory for a full path or a bare name; null when none.
  const ModuleFactory* find(const std::string& pathOrName) const;

 private:
  std::map<std::string, ModuleFactory> factories_;  // lower key
};

}  // namespace fetchora::sim
