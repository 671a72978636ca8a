// One child of an accessible object as the chat-window walk sees it: a full
// object of its own (child id 0) or a simple element of its parent, and its
// role read in a single call.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/accessibility.h"

namespace fetchora::engine {

// An accessibility call that failed where the walk cannot go on without it.
class AccCallError : public std::runtime_error {
 public:
  AccCallError(const std::string& call, platform::HResult hr)
      : std::runtime_error(call + " failed: " + std::to_string(hr)), hr(hr) {}
  platform::HResult hr;
};

struct AccChild {
  std::shared_ptr<platform::IAccObject> obj;
  platform::AccVariant id;
  bool isObject = false;
};

// The child at `position` (1-based): the enumerator's next element when the
// parent has an enumerator, else the child id `position`. Throws
// AccCallError when the enumerator has no element left.
AccChild ResolveAccChild(const std::shared_ptr<platform::IAccObject>& parent, platform::IAccEnum* items,
                         std::int32_t position);

struct AccRole {
  std::string text;         // the localized role name, or the text of a failed call
  std::int32_t number = 0;  // 0 when the role is no integer
};

// Reads the role once. A role that is no number throws core::AccRoleError.
AccRole ReadAccRole(platform::IAccessibility& acc, const AccChild& child);

}  // namespace fetchora::engine
