// Texts of accessible properties, as the tree walks compare them.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "core/runtime.h"
#include "platform/accessibility.h"

namespace fetchora::core {

// The text that stands for a node without such a value.
inline constexpr const char* kAccNoValue = "Vide [FALSE]";
inline constexpr const char* kAccNotSupported = "objet ne supporte pas cette propri?";
inline constexpr const char* kAccBadArgument = "Error Argument";
inline constexpr const char* kAccUnknownError = "Error inconnue";

// A role that the server gave in a form that is no integer.
class AccRoleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of one property of a node (object, child id); a role becomes the
// system's localized role name. Throws AccRoleError for a non-numeric role.
std::string GetAccPropText(platform::IAccessibility& acc, std::int32_t propId,
                           const std::shared_ptr<platform::IAccObject>& obj, platform::AccVariant child);
std::string GetAccNameText(platform::IAccessibility& acc, const std::shared_ptr<platform::IAccObject>& obj,
                           platform::AccVariant child);
std::string GetAccRoleText(platform::IAccessibility& acc, const std::shared_ptr<platform::IAccObject>& obj,
                           platform::AccVariant child);
// The numeric role of a role value; throws AccRoleError when it is none.
std::int32_t AccRoleNumber(const platform::AccVariant& role);

// Writes the accessibility runtime's version to channel 2, and "Acc Error"
// when no object answers at the cursor.
void CheckAccVersion(Runtime& rt);
// Loads a library, calls its DllRegisterServer, unloads it; true when the
// entry was found and called.
bool RegisterDllServer(Runtime& rt, const std::string& fileName);

}  // namespace fetchora::core
