// The registry through advapi32: text and 32-bit integer values.
#pragma once

#include "platform/registry.h"

namespace fetchora::win32 {

// Holds no state of its own. The readers give nullopt alike for a missing key, a missing value and
// a value of another type, so a caller cannot tell these apart.
class Win32Registry : public platform::IRegistry {
 public:
  bool keyExists(platform::Hive hive, const std::string& key) override;
  std::optional<std::string> readString(platform::Hive hive, const std::string& key,
                                        const std::string& name) override;
  std::optional<std::uint32_t> readDword(platform::Hive hive, const std::string& key,
                                         const std::string& name) override;
  // With createKey false a missing key makes the write fail; with true the key is created, along
  // with any missing parents.
  bool writeString(platform::Hive hive, const std::string& key, const std::string& name,
                   const std::string& value, bool createKey) override;
  bool writeDword(platform::Hive hive, const std::string& key, const std::string& name, std::uint32_t value,
                  bool createKey) override;
  bool valueExists(platform::Hive hive, const std::string& key, const std::string& name) override;
  bool deleteValue(platform::Hive hive, const std::string& key, const std::string& name) override;
};

}  // namespace fetchora::win32
