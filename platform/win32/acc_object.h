// An IAccessible of a server, and its IEnumVARIANT.
#pragma once

#include <oleacc.h>

#include "platform/accessibility.h"
#include "platform/win32/com.h"

namespace fetchora::win32 {

// Wraps one server object and shares ownership of it through the COM reference it holds. Calls go
// straight to the server and nothing is cached, so two equal queries may give different answers.
class Win32AccObject : public platform::IAccObject {
 public:
  explicit Win32AccObject(ComPtr<IAccessible> accessible) : accessible_(std::move(accessible)) {}

  platform::HResult childCount(std::int32_t& out) override;
  platform::HResult child(const platform::AccVariant& childId,
                          std::shared_ptr<platform::IAccObject>& out) override;
  platform::HResult stringProperty(std::int32_t propId, const platform::AccVariant& childId,
                                   std::string& out) override;
  platform::HResult role(const platform::AccVariant& childId, platform::AccVariant& out) override;
  platform::HResult location(const platform::AccVariant& childId, platform::AccLocation& out) override;
  std::shared_ptr<platform::IAccEnum> enumerator() override;

  // A borrowed pointer with no reference added: whoever keeps it beyond this object's life must
  // call AddRef, as toVariant() does.
  IAccessible* accessible() const { return accessible_.get(); }

 private:
  ComPtr<IAccessible> accessible_;
};

// Walks the children of a server object; the position lives in the server's enumerator, and next()
// moves it on by one item.
class Win32AccEnum : public platform::IAccEnum {
 public:
  explicit Win32AccEnum(ComPtr<IEnumVARIANT> items) : items_(std::move(items)) {}
  platform::HResult reset() override;
  platform::HResult next(platform::AccVariant& out) override;

 private:
  ComPtr<IEnumVARIANT> items_;
};

}  // namespace fetchora::win32
