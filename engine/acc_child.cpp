/*
 * Turns one step through a parent's children into an object-and-id pair and reads its role; obj
 * and id belong together, since a simple element is addressed through its parent.
 */
#include "engine/acc_child.h"

#include "core/acc_text.h"
#include "platform/codes.h"

namespace fetchora::engine {

using namespace platform;

namespace {

// The texts the role property gives for a failed call.
std::string FailedRoleText(HResult h) {
  if (h == hr::kFalse) return core::kAccNoValue;
  if (h == hr::kMemberNotFound) return core::kAccNotSupported;
  if (h == hr::kInvalidArg) return core::kAccBadArgument;
  return core::kAccUnknownError;
}

AccChild FullObject(std::shared_ptr<IAccObject> obj) {
  return {std::move(obj), AccVariant::integer(acc::kChildIdSelf), true};
}

}  // namespace

AccChild ResolveAccChild(const std::shared_ptr<IAccObject>& parent, IAccEnum* items, std::int32_t position) {
  AccVariant item = AccVariant::integer(position);
  // With an enumerator, position goes unused: next() advances by itself, so children must be taken
  // in order.
  if (items) {
    const HResult h = items->next(item);
    if (h != hr::kOk) throw AccCallError("IEnumVARIANT::Next", h);
  }
  if (item.type == AccVariant::Type::Dispatch && item.object) return FullObject(item.object);
  if (item.isInt()) {
    std::shared_ptr<IAccObject> full;
    // Without a full object, child 3 stays {parent, 3, false}.
    if (parent->child(item, full) == hr::kOk && full) return FullObject(std::move(full));
  }
  return {parent, item, false};
}

AccRole ReadAccRole(IAccessibility& acc, const AccChild& child) {
  AccVariant role;
  const HResult h = child.obj->role(child.id, role);
  if (h != hr::kOk) return {FailedRoleText(h), 0};
  const std::int32_t number = core::AccRoleNumber(role);
  // A role that is not an integer still gets its text but reports 0, so it matches none of the
  // walk's role tests.
  return {acc.roleText(static_cast<std::uint32_t>(number)), role.isInt() ? role.i : 0};
}

}  // namespace fetchora::engine
