// Interface ids of MSAA and automation, defined here as data: the IID that
// mingw-w64's liboleacc.a exports for IAccessible is not usable as a GUID.
#pragma once

#include <windows.h>

namespace fetchora::win32 {

inline constexpr GUID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID kIidEnumVariant = {
    0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace fetchora::win32
