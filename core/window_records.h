// Window snapshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::core {

struct TWinInfo {
  platform::Hwnd H = 0;
  std::string N;  // title, at most 259 UTF-16 code units
  std::string C;  // class name, at most 259 UTF-16 code units
  std::uint32_t P = 0;
  platform::Rect R;
};

using TWinHandle = std::vector<platform::Hwnd>;

}  // namespace fetchora::core
