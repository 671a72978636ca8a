// A chat window's accessibility tree served to other processes through
// WM_GETOBJECT: each full object of the tree is an IAccessible that also
// enumerates its children (when the node offers an enumerator); a simple
// element is answered for by its parent, by child id.
#pragma once

#include <windows.h>
// After windows.h:
#include <oleacc.h>

#include "platform/sim/acc_node.h"

namespace fakeqq {

// A new server for the tree with one reference held by the caller. The
// tree's places are relative to `origin`, the window's top-left corner on
// the screen.
IAccessible* serveAccTree(fetchora::sim::AccNodePtr root, POINT origin);

}  // namespace fakeqq
