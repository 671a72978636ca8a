// The registry: the few keys and values the program reads and writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fetchora::platform {

enum class Hive { CurrentUser, LocalMachine };

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  virtual bool keyExists(Hive hive, const std::string& key) = 0;
  virtual std::optional<std::string> readString(Hive hive, const std::string& key,
                                                const std::string& name) = 0;
  virtual std::optional<std::uint32_t> readDword(Hive hive, const std::string& key,
                                                 const std::string& name) = 0;
  // Writes into an existing key (the key is created only with `createKey`).
  virtual bool writeString(Hive hive, const std::string& key, const std::string& name,
                           const std::string& value, bool createKey = false) = 0;
  virtual bool writeDword(Hive hive, const std::string& key, const std::string& name, std::uint32_t value,
                          bool createKey = false) = 0;
  virtual bool valueExists(Hive hive, const std::string& key, const std::string& name) = 0;
  virtual bool deleteValue(Hive hive, const std::string& key, const std::string& name) = 0;
};

}  // namespace fetchora::platform
