// IRegistry in memory: keys and value names match without regard to ASCII
// case; the whole content can be dumped for a report. The program runs as a
// standard user unless told otherwise: its writes and deletions under
// HKEY_LOCAL_MACHINE are refused (ERROR_ACCESS_DENIED, 5), as Windows does
// for a process without administrator rights.
#pragma once

#include <map>
#include <variant>

#include "platform/registry.h"

namespace fetchora::sim {

using RegistryValue = std::variant<std::string, std::uint32_t>;

class SimRegistry : public platform::IRegistry {
 public:
  bool keyExists(platform::Hive hive, const std::string& key) override;
  std::optional<std::string> readString(platform::Hive hive, const std::string& key,
                                        const std::string& name) override;
  std::optional<std::uint32_t> readDword(platform::Hive hive, const std::string& key,
                                         const std::string& name) override;
  bool writeString(platform::Hive hive, const std::string& key, const std::string& name,
                   const std::string& value, bool createKey) override;
  bool writeDword(platform::Hive hive, const std::string& key, const std::string& name, std::uint32_t value,
                  bool createKey) override;
  bool valueExists(platform::Hive hive, const std::string& key, const std::string& name) override;
  bool deleteValue(platform::Hive hive, const std::string& key, const std::string& name) override;

  // --- the world's side (not bound by the user's rights) ----------------
  void createKey(platform::Hive hive, const std::string& key);
  // A text value as an installer or an older copy left it; the key is made.
  void seedString(platform::Hive hive, const std::string& key, const std::string& name,
                  const std::string& value);
  void setAdministrator(bool administrator) { administrator_ = administrator; }
  // The error of the program's last refused write or deletion (0: none).
  std::uint32_t lastRefusal() const { return lastRefusal_; }
  // "HKCU\<key>\<name>" -> value, for every value.
  std::map<std::string, RegistryValue> dump() const;

 private:
  struct Key {
    std::string name;
    std::map<std::string, std::pair<std::string, RegistryValue>> values;  // lower name -> (name, value)
  };
  static std::string id(platform::Hive hive, const std::string& key);
  Key* find(platform::Hive hive, const std::string& key);
  const RegistryValue* value(platform::Hive hive, const std::string& key, const std::string& name);
  bool write(platform::Hive hive, const std::string& key, const std::string& name, RegistryValue v,
             bool create);

  bool refused(platform::Hive hive);

  std::map<std::string, Key> keys_;  // lower "hive\key" -> key
  bool administrator_ = false;
  std::uint32_t lastRefusal_ = 0;
};

}  // namespace fetchora::sim
