/*
 * Answers accessibility calls from a tree of AccNode data, as a real window's objects would.
 * Objects and enumerators made from one another share the same AccWindowLink, which tells whether
 * the window lives, where it stands and what happens after a call. Once the window is gone, calls
 * answer with kRpcDisconnected, or with null from enumerator. Child ids count from 1 in the order
 * of the children.
 */
#include "platform/sim/acc_objects.h"

#include "platform/codes.h"

namespace fetchora::sim {

namespace hr = platform::hr;
using platform::AccVariant;

SimAccObject::SimAccObject(AccNodePtr node, std::shared_ptr<AccWindowLink> link)
    : node_(std::move(node)), link_(std::move(link)) {}

// The result is settled before afterCall runs, so a call that makes the window close still
// succeeds and only the next one fails. Callers clear their out value first, which leaves it empty
// when the body never runs.
template <typename F>
platform::HResult SimAccObject::call(F&& body) {
  if (!link_->alive()) return hr::kRpcDisconnected;
  const platform::HResult result = body();
  link_->afterCall();
  return result;
}

// With three children, id 3 gives children[2] and id 4 gives null. The node returned stays owned
// by the tree.
AccNode* SimAccObject::target(const AccVariant& childId) {
  if (childId.type == AccVariant::Type::Empty) return node_.get();
  if (!childId.isInt()) return nullptr;
  if (childId.i == 0) return node_.get();
  if (childId.i < 0 || static_cast<std::size_t>(childId.i) > node_->children.size()) return nullptr;
  return node_->children[childId.i - 1].get();
}

platform::HResult SimAccObject::childCount(std::int32_t& out) {
  out = 0;
  return call([&] {
    out = static_cast<std::int32_t>(node_->children.size());
    return hr::kOk;
  });
}

platform::HResult SimAccObject::child(const AccVariant& childId, std::shared_ptr<platform::IAccObject>& out) {
  out.reset();
  return call([&] {
    // Id 0 is refused here, although target takes it as the object itself.
    if (!childId.isInt() || childId.i < 1 || static_cast<std::size_t>(childId.i) > node_->children.size())
      return hr::kInvalidArg;
    const AccNodePtr& c = node_->children[childId.i - 1];
    // A success code with out left null: the caller goes on asking this object with the child id.
    if (!c->isObject) return hr::kFalse;
    out = std::make_shared<SimAccObject>(c, link_);
    return hr::kOk;
  });
}

platform::HResult SimAccObject::stringProperty(std::int32_t propId, const AccVariant& childId,
                                               std::string& out) {
  out.clear();
  return call([&] {
    AccNode* n = target(childId);
    if (!n) return hr::kInvalidArg;
    switch (propId) {
      case platform::accprop::kName:
        // A missing name answers kFalse, while a name that is present but empty answers kOk.
        if (!n->name) return hr::kFalse;
        out = *n->name;
        return hr::kOk;
      case platform::accprop::kValue:
      case platform::accprop::kDescription:
      case platform::accprop::kHelp:
      case platform::accprop::kKeyboardShortcut:
        return hr::kFalse;
      default:
        return hr::kMemberNotFound;
    }
  });
}

platform::HResult SimAccObject::role(const AccVariant& childId, AccVariant& out) {
  out = AccVariant::empty();
  return call([&] {
    AccNode* n = target(childId);
    if (!n) return hr::kInvalidArg;
    out = n->role;
    return hr::kOk;
  });
}

platform::HResult SimAccObject::location(const AccVariant& childId, platform::AccLocation& out) {
  out = {};
  return call([&] {
    AccNode* n = target(childId);
    if (!n) return hr::kInvalidArg;
    // Asked anew on each call, so a moved window gives new positions: origin (100, 50) and a node
    // at left 10, top 20 give (110, 70).
    const platform::Point o = link_->origin();
    out = {o.X + n->bounds.Left, o.Y + n->bounds.Top, n->bounds.width(), n->bounds.height()};
    return hr::kOk;
  });
}

std::shared_ptr<platform::IAccEnum> SimAccObject::enumerator() {
  if (!link_->alive()) return nullptr;
  // Counted even when the node turns out to have no enumerator.
  link_->afterCall();
  if (!node_->hasEnumerator) return nullptr;
  return std::make_shared<SimAccEnum>(node_, link_);
}

platform::HResult SimAccEnum::reset() {
  if (!link_->alive()) return hr::kRpcDisconnected;
  pos_ = 0;
  link_->afterCall();
  return hr::kOk;
}

platform::HResult SimAccEnum::next(AccVariant& out) {
  out = AccVariant::empty();
  if (!link_->alive()) return hr::kRpcDisconnected;
  platform::HResult result = hr::kFalse;
  if (pos_ < node_->children.size()) {
    const AccNodePtr& c = node_->children[pos_];
    // Moved on before the id is built, so the first child, at index 0, gets id 1. At the end pos_
    // stays put and further calls answer kFalse until reset.
    ++pos_;
    out = c->isObject ? AccVariant::dispatch(std::make_shared<SimAccObject>(c, link_))
                      : AccVariant::integer(static_cast<std::int32_t>(pos_));
    result = hr::kOk;
  }
  link_->afterCall();
  return result;
}

}  // namespace fetchora::sim
