// Failures of Win32 and COM calls as exceptions, and the system's text for
// an error code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fetchora::win32 {

// FormatMessageW's text for a system error code, without the line break.
std::string systemErrorText(std::uint32_t code);

class Win32Error : public std::runtime_error {
 public:
  // `what` names the call that failed; the system's text is appended.
  Win32Error(const std::string& what, std::uint32_t code);
  std::uint32_t code;
};

// Throws Win32Error for the calling thread's last error.
[[noreturn]] void throwLastError(const std::string& what);

// Throws Win32Error carrying `hr` when the HRESULT is a failure; success
// codes (S_OK, S_FALSE...) pass.
void throwIfFailed(long hr, const std::string& what);

}  // namespace fetchora::win32
