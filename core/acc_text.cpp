/*
 * Turns accessible properties into text and role values into numbers, and registers and logs the
 * accessibility library. The name and role getters both go through GetAccPropText, which returns a
 * fixed text when a call fails, so callers compare strings instead of checking result codes. Only
 * a role value that can't be read as a number raises an exception.
 */
#include "core/acc_text.h"

#include <charconv>

#include "platform/codes.h"

namespace fetchora::core {

using namespace platform;

namespace {

// The tree walks treat only the kFalse text as a missing name; the other texts pass through them
// like ordinary names.
std::string FixedText(HResult h) {
  if (h == hr::kFalse) return kAccNoValue;
  if (h == hr::kMemberNotFound) return kAccNotSupported;
  if (h == hr::kInvalidArg) return kAccBadArgument;
  return kAccUnknownError;
}

}  // namespace

std::int32_t AccRoleNumber(const AccVariant& role) {
  switch (role.type) {
    case AccVariant::Type::Int:
      return role.i;
    case AccVariant::Type::Empty:
      return 0;
    case AccVariant::Type::String: {
      std::int32_t v = 0;
      const char* b = role.s.data();
      const char* e = b + role.s.size();
      auto [p, ec] = std::from_chars(b, e, v);
      // The whole string must be a number in range: "34" gives 34, while "", "34 " and "0x22"
      // throw.
      if (ec == std::errc() && p == e && b != e) return v;
      throw AccRoleError("Could not convert variant of type (String) into type (Integer): " + role.s);
    }
    default:
      throw AccRoleError("Could not convert variant into type (Integer)");
  }
}

std::string GetAccPropText(IAccessibility& acc, std::int32_t propId, const std::shared_ptr<IAccObject>& obj,
                           AccVariant child) {
  if (!obj) return kAccUnknownError;
  if (propId == accprop::kRole) {
    AccVariant role;
    const HResult h = obj->role(child, role);
    // A failed call returns here, before the conversion that can throw.
    if (h != hr::kOk) return FixedText(h);
    return acc.roleText(static_cast<std::uint32_t>(AccRoleNumber(role)));
  }
  std::string text;
  const HResult h = obj->stringProperty(propId, child, text);
  if (h != hr::kOk) return FixedText(h);
  return text;
}

std::string GetAccNameText(IAccessibility& acc, const std::shared_ptr<IAccObject>& obj, AccVariant child) {
  return GetAccPropText(acc, accprop::kName, obj, std::move(child));
}

std::string GetAccRoleText(IAccessibility& acc, const std::shared_ptr<IAccObject>& obj, AccVariant child) {
  return GetAccPropText(acc, accprop::kRole, obj, std::move(child));
}

void CheckAccVersion(Runtime& rt) {
  RegisterDllServer(rt, "oleacc.dll");
  std::uint32_t version = 0;
  std::uint32_t build = 0;
  rt.os.accessibility().oleaccVersion(version, build);
  // The low 16 bits are printed before the high ones: 0x00020007 reads "7.2".
  AddLog(rt,
         "Acc ver:" + std::to_string(version & 0xFFFF) + "." + std::to_string(version >> 16) +
             " build : " + std::to_string(build & 0xFFFF) + "." + std::to_string(build >> 16),
         2);
  std::shared_ptr<IAccObject> obj;
  AccVariant child;
  // Only success counts here; the object and child id found at the cursor are dropped.
  if (!hr::succeeded(rt.os.accessibility().objectFromPoint(rt.os.input().cursorPos(), obj, child)))
    AddLog(rt, "Acc Error", 2);
}

bool RegisterDllServer(Runtime& rt, const std::string& fileName) {
  auto module = rt.os.system().loadLibrary(fileName);
  if (!module) return false;
  if (!module->hasEntry("DllRegisterServer")) return false;
  // The entry's own result isn't looked at, so true means called, not registered.
  module->call("DllRegisterServer");
  return true;
}

}  // namespace fetchora::core
