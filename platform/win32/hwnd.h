// Window handles between the platform's numbers and HWND.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/types.h"

namespace fetchora::win32 {

inline HWND toHwnd(platform::Hwnd h) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(h));
}
inline platform::Hwnd fromHwnd(HWND h) {
  return static_cast<platform::Hwnd>(reinterpret_cast<std::uintptr_t>(h));
}

}  // namespace fetchora::win32
