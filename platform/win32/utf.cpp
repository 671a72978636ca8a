#include "platform/win32/utf.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace fetchora::win32 {

namespace {

int checkedLength(std::size_t n) {
  if (n > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long to convert");
  return static_cast<int>(n);
}

}  // namespace

std::wstring codePageToWide(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return {};
  const int inLen = checkedLength(bytes.size());
  const int outLen = MultiByteToWideChar(codePage, 0, bytes.data(), inLen, nullptr, 0);
  if (outLen <= 0) return {};
  std::wstring out(static_cast<std::size_t>(outLen), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), inLen, out.data(), outLen);
  return out;
}

std::string wideToCodePage(std::wstring_view wide, unsigned codePage) {
  if (wide.empty()) return {};
  const int inLen = checkedLength(wide.size());
  const int outLen = WideCharToMultiByte(codePage, 0, wide.data(), inLen, nullptr, 0, nullptr, nullptr);
  if (outLen <= 0) return {};
  std::string out(static_cast<std::size_t>(outLen), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), inLen, out.data(), outLen, nullptr, nullptr);
  return out;
}

std::wstring toWide(std::string_view utf8) {
  return codePageToWide(utf8, CP_UTF8);
}

std::string toUtf8(std::wstring_view wide) {
  return wideToCodePage(wide, CP_UTF8);
}

std::wstring_view cutToUnits(std::wstring_view wide, std::size_t maxUnits) {
  return wide.substr(0, std::min(wide.size(), maxUnits));
}

}  // namespace fetchora::win32
