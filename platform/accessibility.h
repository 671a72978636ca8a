// MSAA as the core needs it: accessible objects, child ids, enumerators and
// the runtime's helpers. Every call answers with its HRESULT.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace fetchora::platform {

class IAccObject;

// A VARIANT as it travels through IAccessible: a child id, an IDispatch, a
// role that a server returned as a string, or nothing.
struct AccVariant {
  enum class Type { Empty, Int, Dispatch, String, Other };
  Type type = Type::Empty;
  std::int32_t i = 0;
  std::string s;
  // For Dispatch: the IAccessible the dispatch answers for, or null when it
  // does not answer for IAccessible.
  std::shared_ptr<IAccObject> object;

  static AccVariant empty() { return {}; }
  static AccVariant integer(std::int32_t v) {
    AccVariant r;
    r.type = Type::Int;
    r.i = v;
    return r;
  }
  static AccVariant string(std::string v) {
    AccVariant r;
    r.type = Type::String;
    r.s = std::move(v);
    return r;
  }
  static AccVariant dispatch(std::shared_ptr<IAccObject> o) {
    AccVariant r;
    r.type = Type::Dispatch;
    r.object = std::move(o);
    return r;
  }
  bool isInt() const { return type == Type::Int; }
};

// Property ids (DISPIDs) of IAccessible.
namespace accprop {
constexpr std::int32_t kName = -5003;
constexpr std::int32_t kValue = -5004;
constexpr std::int32_t kDescription = -5005;
constexpr std::int32_t kRole = -5006;
constexpr std::int32_t kState = -5007;
constexpr std::int32_t kHelp = -5008;
constexpr std::int32_t kHelpTopic = -5009;
constexpr std::int32_t kKeyboardShortcut = -5010;
constexpr std::int32_t kFocus = -5011;
constexpr std::int32_t kSelection = -5012;
constexpr std::int32_t kDefaultAction = -5013;
}  // namespace accprop

// accLocation: left and top on the screen, width and height.
struct AccLocation {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// IEnumVARIANT of an accessible object.
class IAccEnum {
 public:
  virtual ~IAccEnum() = default;
  virtual HResult reset() = 0;
  // One element: hr::kOk with `out` set, hr::kFalse when none is left.
  virtual HResult next(AccVariant& out) = 0;
};

// IAccessible. Objects belong to the apartment of the thread that got them.
class IAccObject {
 public:
  virtual ~IAccObject() = default;
  virtual HResult childCount(std::int32_t& out) = 0;
  // get_accChild: hr::kOk with the child's IAccessible (null when its
  // IDispatch does not answer for IAccessible), hr::kFalse for a simple
  // element that has no object of its own.
  virtual HResult child(const AccVariant& childId, std::shared_ptr<IAccObject>& out) = 0;
  // The string properties: name, value, description, help, keyboard
  // shortcut, default action (accprop ids).
  virtual HResult stringProperty(std::int32_t propId, const AccVariant& childId, std::string& out) = 0;
  // get_accRole: normally an Int; some servers answer with a String.
  virtual HResult role(const AccVariant& childId, AccVariant& out) = 0;
  virtual HResult location(const AccVariant& childId, AccLocation& out) = 0;
  // QueryInterface(IID_IEnumVARIANT): null when the object has none.
  virtual std::shared_ptr<IAccEnum> enumerator() = 0;

  HResult name(const AccVariant& childId, std::string& out) {
    return stringProperty(accprop::kName, childId, out);
  }
};

class IAccessibility {
 public:
  virtual ~IAccessibility() = default;
  // CoInitializeEx(COINIT_APARTMENTTHREADED) / CoUninitialize on the calling thread.
  virtual HResult coInitialize() = 0;
  virtual void coUninitialize() = 0;
  // AccessibleObjectFromWindow(h, objId, IID_IAccessible).
  virtual HResult objectFromWindow(Hwnd h, std::int32_t objId, std::shared_ptr<IAccObject>& out) = 0;
  // AccessibleObjectFromPoint.
  virtual HResult objectFromPoint(Point p, std::shared_ptr<IAccObject>& out, AccVariant& childOut) = 0;
  // GetRoleTextA (255-character buffer), converted from the ANSI code page.
  virtual std::string roleText(std::uint32_t role) = 0;
  // GetOleaccVersionInfo.
  virtual void oleaccVersion(std::uint32_t& version, std::uint32_t& build) = 0;
};

}  // namespace fetchora::platform
