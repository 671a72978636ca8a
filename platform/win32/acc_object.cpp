/*
 * Answers accessibility queries by calling a server's IAccessible and translating between COM
 * types and the platform's own. A child id goes in as a temporary VARIANT; results come back as
 * UTF-8 text, an AccVariant or 32-bit numbers, and the server's HRESULT is mostly handed on for
 * the caller to judge. Children and enumerators are new wrappers with their own COM reference, so
 * they can outlive the object they came from.
 */
#include "platform/win32/acc_object.h"

#include "platform/codes.h"
#include "platform/win32/acc_guids.h"
#include "platform/win32/acc_variant.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

namespace {

// A child id as the VARIANT the call takes; cleared after the call.
class ChildVariant {
 public:
  explicit ChildVariant(const platform::AccVariant& id) { toVariant(id, v_.get()); }
  // A shallow copy: v_ still owns any string or reference in it, so the copy must not be cleared
  // or used once this object is gone.
  VARIANT get() const { return v_.get(); }

 private:
  OwnedVariant v_;
};

using StringGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);

// Null for an id outside these six, which stringProperty() turns into kMemberNotFound without
// asking the server.
StringGetter stringGetterFor(std::int32_t propId) {
  namespace prop = platform::accprop;
  switch (propId) {
    case prop::kName:
      return &IAccessible::get_accName;
    case prop::kValue:
      return &IAccessible::get_accValue;
    case prop::kDescription:
      return &IAccessible::get_accDescription;
    case prop::kHelp:
      return &IAccessible::get_accHelp;
    case prop::kKeyboardShortcut:
      return &IAccessible::get_accKeyboardShortcut;
    case prop::kDefaultAction:
      return &IAccessible::get_accDefaultAction;
    default:
      return nullptr;
  }
}

// SysStringLen reads the stored length, so text with embedded nulls is not cut short.
std::string bstrText(BSTR b) {
  return b ? toUtf8(std::wstring_view(b, SysStringLen(b))) : std::string();
}

}  // namespace

platform::HResult Win32AccObject::childCount(std::int32_t& out) {
  long count = 0;
  const HRESULT hr = accessible_->get_accChildCount(&count);
  if (SUCCEEDED(hr)) out = static_cast<std::int32_t>(count);
  return hr;
}

platform::HResult Win32AccObject::child(const platform::AccVariant& childId,
                                        std::shared_ptr<platform::IAccObject>& out) {
  out.reset();
  ChildVariant id(childId);
  ComPtr<IDispatch> dispatch;
  const HRESULT hr = accessible_->get_accChild(id.get(), dispatch.receive());
  // Success can come without an object, or with one that has no IAccessible. Then out stays null
  // beside a success code, so callers must check both.
  if (hr == S_OK && dispatch) {
    auto acc = dispatch.query<IAccessible>(kIidAccessible);
    if (acc) out = std::make_shared<Win32AccObject>(std::move(acc));
  }
  return hr;
}

platform::HResult Win32AccObject::stringProperty(std::int32_t propId, const platform::AccVariant& childId,
                                                 std::string& out) {
  out.clear();
  const StringGetter getter = stringGetterFor(propId);
  if (!getter) return platform::hr::kMemberNotFound;
  ChildVariant id(childId);
  UniqueBstr text;
  const HRESULT hr = (accessible_.get()->*getter)(id.get(), text.receive());
  if (SUCCEEDED(hr)) out = bstrText(text.get());
  return hr;
}

platform::HResult Win32AccObject::role(const platform::AccVariant& childId, platform::AccVariant& out) {
  out = platform::AccVariant::empty();
  ChildVariant id(childId);
  OwnedVariant role;
  const HRESULT hr = accessible_->get_accRole(id.get(), role.receive());
  if (SUCCEEDED(hr)) out = fromVariant(role.get());
  return hr;
}

platform::HResult Win32AccObject::location(const platform::AccVariant& childId, platform::AccLocation& out) {
  ChildVariant id(childId);
  long left = 0, top = 0, width = 0, height = 0;
  const HRESULT hr = accessible_->accLocation(&left, &top, &width, &height, id.get());
  // On failure out keeps its old value, unlike in role() and stringProperty(), which empty it
  // first.
  if (SUCCEEDED(hr))
    out = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(width),
           static_cast<std::int32_t>(height)};
  return hr;
}

// Null when the server's object offers no IEnumVARIANT.
std::shared_ptr<platform::IAccEnum> Win32AccObject::enumerator() {
  auto items = accessible_.query<IEnumVARIANT>(kIidEnumVariant);
  if (!items) return nullptr;
  return std::make_shared<Win32AccEnum>(std::move(items));
}

platform::HResult Win32AccEnum::reset() {
  return items_->Reset();
}

platform::HResult Win32AccEnum::next(platform::AccVariant& out) {
  OwnedVariant item;
  ULONG fetched = 0;
  const HRESULT hr = items_->Next(1, item.receive(), &fetched);
  if (FAILED(hr)) return hr;
  // A successful Next that fetched nothing marks the end, whichever success code the server chose.
  if (fetched == 0) return platform::hr::kFalse;
  out = fromVariant(item.get());
  return platform::hr::kOk;
}

}  // namespace fetchora::win32
