// Text at the Win32 boundary: UTF-8 inside the program, UTF-16 for the W
// functions, the ANSI code page for the few A functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fetchora::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// Conversions through a code page (CP_ACP for the ANSI code page).
std::wstring codePageToWide(std::string_view bytes, unsigned codePage);
std::string wideToCodePage(std::wstring_view wide, unsigned codePage);

// The first `maxUnits` UTF-16 code units of `wide`.
std::wstring_view cutToUnits(std::wstring_view wide, std::size_t maxUnits);

// A pointer for an optional argument: null for an empty text.
inline const wchar_t* nullIfEmpty(const std::wstring& s) {
  return s.empty() ? nullptr : s.c_str();
}

}  // namespace fetchora::win32
