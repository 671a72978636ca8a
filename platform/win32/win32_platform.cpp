/*
 * Builds the platform, passing one shared WindowProcErrors to three services.
 */
#include "platform/win32/win32_platform.h"

namespace fetchora::win32 {

Win32Platform::Win32Platform() : threads_(procErrors_), windows_(procErrors_), dialogs_(procErrors_) {}

}  // namespace fetchora::win32
