#include "platform/win32/win32_accessibility.h"

#include <oleacc.h>

#include <algorithm>

#include "platform/codes.h"
#include "platform/win32/acc_guids.h"
#include "platform/win32/acc_object.h"
#include "platform/win32/acc_variant.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

namespace {

// GetRoleTextA's buffer, in characters.
constexpr UINT kRoleTextBuffer = 255;

}  // namespace

platform::HResult Win32Accessibility::coInitialize() {
  return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void Win32Accessibility::coUninitialize() {
  CoUninitialize();
}

platform::HResult Win32Accessibility::objectFromWindow(platform::Hwnd h, std::int32_t objId,
                                                       std::shared_ptr<platform::IAccObject>& out) {
  out.reset();
  ComPtr<IAccessible> acc;
  const HRESULT hr =
      AccessibleObjectFromWindow(toHwnd(h), static_cast<DWORD>(objId), kIidAccessible, acc.receiveVoid());
  if (FAILED(hr)) return hr;
  if (!acc) return platform::hr::kFail;  // a success without an object is no object
  out = std::make_shared<Win32AccObject>(std::move(acc));
  return hr;
}

platform::HResult Win32Accessibility::objectFromPoint(platform::Point p,
                                                      std::shared_ptr<platform::IAccObject>& out,
                                                      platform::AccVariant& childOut) {
  out.reset();
  childOut = platform::AccVariant::empty();
  ComPtr<IAccessible> acc;
  OwnedVariant child;
  const HRESULT hr = AccessibleObjectFromPoint(POINT{p.X, p.Y}, acc.receive(), child.receive());
  if (FAILED(hr)) return hr;
  if (!acc) return platform::hr::kFail;
  out = std::make_shared<Win32AccObject>(std::move(acc));
  childOut = fromVariant(child.get());
  return hr;
}

std::string Win32Accessibility::roleText(std::uint32_t role) {
  char buffer[kRoleTextBuffer + 1] = {};
  const UINT len = GetRoleTextA(role, buffer, kRoleTextBuffer);
  if (len == 0) return {};
  const std::string_view ansi(buffer, std::min<std::size_t>(len, kRoleTextBuffer));
  return toUtf8(codePageToWide(ansi, CP_ACP));
}

void Win32Accessibility::oleaccVersion(std::uint32_t& version, std::uint32_t& build) {
  DWORD v = 0, b = 0;
  GetOleaccVersionInfo(&v, &b);
  version = v;
  build = b;
}

}  // namespace fetchora::win32
