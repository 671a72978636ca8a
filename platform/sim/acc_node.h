// One node of a simulated accessibility tree: what a window's accessible
// objects answer. Locations are relative to the window's top-left corner.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility.h"
#include "platform/types.h"

namespace fetchora::sim {

struct AccNode {
  std::optional<std::string> name;                               // none: the node has no name (S_FALSE)
  platform::AccVariant role = platform::AccVariant::integer(0);  // a String simulates a text role
  platform::Rect bounds;
  // A full object has an IAccessible of its own; a simple element is only a
  // child id of its parent.
  bool isObject = true;
  bool hasEnumerator = true;
  std::vector<std::shared_ptr<AccNode>> children;
};

using AccNodePtr = std::shared_ptr<AccNode>;

inline AccNodePtr accObject(std::optional<std::string> name, std::int32_t role, platform::Rect bounds,
                            std::vector<AccNodePtr> children = {}) {
  auto n = std::make_shared<AccNode>();
  n->name = std::move(name);
  n->role = platform::AccVariant::integer(role);
  n->bounds = bounds;
  n->children = std::move(children);
  return n;
}

inline AccNodePtr accElement(std::optional<std::string> name, std::int32_t role, platform::Rect bounds) {
  auto n = accObject(std::move(name), role, bounds);
  n->isObject = false;
  n->hasEnumerator = false;
  return n;
}

}  // namespace fetchora::sim
