// MSAA through oleacc and COM.
#pragma once

#include "platform/accessibility.h"

namespace fetchora::win32 {

class Win32Accessibility : public platform::IAccessibility {
 public:
  platform::HResult coInitialize() override;
  void coUninitialize() override;
  platform::HResult objectFromWindow(platform::Hwnd h, std::int32_t objId,
                                     std::shared_ptr<platform::IAccObject>& out) override;
  platform::HResult objectFromPoint(platform::Point p, std::shared_ptr<platform::IAccObject>& out,
                                    platform::AccVariant& childOut) override;
  std::string roleText(std::uint32_t role) override;
  void oleaccVersion(std::uint32_t& version, std::uint32_t& build) override;
};

}  // namespace fetchora::win32
