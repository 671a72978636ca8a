// One node of a chat window's accessibility tree, served to other processes
// through WM_GETOBJECT: an IAccessible that also enumerates its children.
// A child is either a full object (its own AccNode, handed out as
// IDispatch) or a simple element that the parent answers for by child id.
#pragma once

#include <windows.h>
// After windows.h:
#include <oleacc.h>

#include <optional>
#include <string>
#include <vector>

namespace fakeqq {

// What the chat describes; locations are in screen coordinates.
struct AccSpec {
  std::optional<std::wstring> name;
  long role = 0;
  RECT place{};
  bool object = true;  // false: a simple element of its parent
  std::vector<AccSpec> children;
};

// A new tree with one reference held by the caller.
IAccessible* buildAccTree(const AccSpec& root);

}  // namespace fakeqq
