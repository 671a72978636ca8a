// Between the chat layout's places and Win32's: a layout rectangle as GDI
// draws it, a mouse message's point as the layout tests it.
#pragma once

#include <windows.h>

#include "platform/types.h"

namespace fakeqq {

inline RECT toRECT(const fetchora::platform::Rect& r) {
  return {r.Left, r.Top, r.Right, r.Bottom};
}

inline fetchora::platform::Point fromPOINT(POINT p) {
  return {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}

}  // namespace fakeqq
