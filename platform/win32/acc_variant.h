// VARIANTs as IAccessible passes them, to and from AccVariant.
#pragma once

#include "platform/accessibility.h"
#include "platform/win32/com.h"

namespace fetchora::win32 {

// Fills `out` (empty on entry) with the VARIANT for a child id or a role:
// VT_I4, VT_BSTR, VT_DISPATCH (a new reference) or VT_EMPTY.
void toVariant(const platform::AccVariant& in, VARIANT& out);

// Reads a VARIANT the server returned. Integer types become Int, a BSTR a
// String, an IDispatch a Dispatch whose object is the IAccessible it
// answers for (null when it answers for none), VT_EMPTY Empty; anything
// else Other.
platform::AccVariant fromVariant(const VARIANT& in);

}  // namespace fetchora::win32
