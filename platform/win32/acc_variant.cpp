/*
 * Converts between COM VARIANTs and AccVariant in both directions. Strings change between UTF-16
 * and UTF-8, and objects are unwrapped from or wrapped into Win32AccObject. Each side ends up with
 * its own string copy or COM reference, so the input can be cleared without harming the result.
 */
#include "platform/win32/acc_variant.h"

#include <oleacc.h>

#include "platform/win32/acc_guids.h"
#include "platform/win32/acc_object.h"
#include "platform/win32/utf.h"

namespace fetchora::win32 {

namespace {

// Only a Win32AccObject has a COM pointer to give; a null object or another implementation yields
// null. The pointer is borrowed.
IDispatch* dispatchOf(const platform::AccVariant& in) {
  auto* own = dynamic_cast<Win32AccObject*>(in.object.get());
  return own ? static_cast<IDispatch*>(own->accessible()) : nullptr;
}

// The result stays of type Dispatch even when its object is null, so callers can tell it from
// Empty and Other.
platform::AccVariant dispatchVariant(IDispatch* dispatch) {
  if (!dispatch) return platform::AccVariant::dispatch(nullptr);
  ComPtr<IAccessible> acc;
  if (FAILED(dispatch->QueryInterface(kIidAccessible, acc.receiveVoid()))) acc.reset();
  if (!acc) return platform::AccVariant::dispatch(nullptr);
  return platform::AccVariant::dispatch(std::make_shared<Win32AccObject>(std::move(acc)));
}

}  // namespace

void toVariant(const platform::AccVariant& in, VARIANT& out) {
  using Type = platform::AccVariant::Type;
  switch (in.type) {
    case Type::Int:
      out.vt = VT_I4;
      out.lVal = in.i;
      return;
    case Type::String:
      out.vt = VT_BSTR;
      out.bstrVal = SysAllocString(toWide(in.s).c_str());
      return;
    case Type::Dispatch:
      out.vt = VT_DISPATCH;
      out.pdispVal = dispatchOf(in);
      // Clearing the VARIANT releases this pointer, so it needs a reference of its own beside the
      // wrapper's.
      if (out.pdispVal) out.pdispVal->AddRef();
      return;
    case Type::Empty:
    case Type::Other:
      out.vt = VT_EMPTY;
      return;
  }
}

platform::AccVariant fromVariant(const VARIANT& in) {
  switch (in.vt) {
    case VT_EMPTY:
      return platform::AccVariant::empty();
    case VT_I1:
      return platform::AccVariant::integer(in.cVal);
    case VT_UI1:
      return platform::AccVariant::integer(in.bVal);
    case VT_I2:
      return platform::AccVariant::integer(in.iVal);
    case VT_UI2:
      return platform::AccVariant::integer(in.uiVal);
    case VT_I4:
      return platform::AccVariant::integer(in.lVal);
    case VT_UI4:
      // The bits are kept, so values above 2147483647 turn negative: 0xFFFFFFFC becomes -4.
      return platform::AccVariant::integer(static_cast<std::int32_t>(in.ulVal));
    case VT_INT:
      return platform::AccVariant::integer(in.intVal);
    case VT_UINT:
      return platform::AccVariant::integer(static_cast<std::int32_t>(in.uintVal));
    case VT_BSTR:
      return platform::AccVariant::string(
          in.bstrVal ? toUtf8(std::wstring_view(in.bstrVal, SysStringLen(in.bstrVal))) : std::string());
    case VT_DISPATCH:
      return dispatchVariant(in.pdispVal);
    default: {
      platform::AccVariant other;
      other.type = platform::AccVariant::Type::Other;
      return other;
    }
  }
}

}  // namespace fetchora::win32
