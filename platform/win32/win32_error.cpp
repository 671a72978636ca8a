#include "platform/win32/win32_error.h"

#include <windows.h>

#include <type_traits>

#include "platform/win32/handles.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

std::string systemErrorText(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD len = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  LocalMemory owned(buffer);
  if (len == 0 || buffer == nullptr) return {};
  std::wstring_view text(buffer, len);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.remove_suffix(1);
  return toUtf8(text);
}

Win32Error::Win32Error(const std::string& what, std::uint32_t code)
    : std::runtime_error(what + ": " + systemErrorText(code) + " (" + std::to_string(code) + ")"),
      code(code) {}

void throwLastError(const std::string& what) {
  throw Win32Error(what, GetLastError());
}

static_assert(std::is_same_v<HRESULT, long>, "throwIfFailed takes an HRESULT as long");

void throwIfFailed(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) throw Win32Error(what, static_cast<std::uint32_t>(hr));
}

}  // namespace fetchora::win32
