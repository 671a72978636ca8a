/*
 * Walks the accessible tree below a chat window to tell whether a name is still listed, how many
 * list items bear it, and which items hold a given action. ClientObject turns the window handle
 * into the root object; the recursive walks start at its children, each fetched as a Node by
 * ChildNode. The search, counting and collecting walks share the skip test Excluded and leave a
 * level at a link, while HoldsNamed does neither. No result is kept between calls, so every answer
 * comes from a new walk.
 */
#include "core/acc_item_search.h"

#include "core/acc_text.h"
#include "core/text.h"
#include "platform/codes.h"

namespace fetchora::core {

using namespace platform;

namespace {

constexpr const char* kMsgView = "MsgView";
constexpr const char* kSearch = "搜索";
// Compared with the localized role text, not a role number, so the walks stop only where the
// system names the role exactly so.
constexpr const char* kLinkRoleText = "链接";

// One node of the walk: a full child object (asked with child id 0), or a
// simple element addressed through its parent.
struct Node {
  // Null for a simple element: it can be asked for its properties but has no children to walk.
  std::shared_ptr<IAccObject> object;  // the child's own object, or null
  std::shared_ptr<IAccObject> owner;   // what the properties are asked of
  AccVariant childId;
};

// The i-th child (1-based) of `acc`, through the enumerator when it has one.
Node ChildNode(const std::shared_ptr<IAccObject>& acc, IAccEnum* enumerator, std::int32_t i) {
  // Each call advances the enumerator by one, so the caller resets it first and asks for the
  // children in order. When the enumerator fails, the index itself serves as child id.
  AccVariant id;
  if (!enumerator || enumerator->next(id) != hr::kOk) id = AccVariant::integer(i);
  std::shared_ptr<IAccObject> child;
  if (id.isInt()) {
    if (acc->child(id, child) != hr::kOk) child.reset();
  } else if (id.type == AccVariant::Type::Dispatch) {
    child = id.object;
  }
  // With an object of its own, the node is asked about itself; otherwise the parent answers for
  // the child id. Example: if child(3) gives no object, the third child's name is asked of `acc`
  // with id 3.
  if (child) return {child, child, AccVariant::integer(acc::kChildIdSelf)};
  return {nullptr, acc, id};
}

// Gives 0 when the role can't be had or isn't an integer, so such a node is no list item here;
// GetAccRoleText is what throws on a non-numeric role.
std::int32_t NumericRole(const Node& node) {
  AccVariant role;
  if (node.owner->role(node.childId, role) != hr::kOk || !role.isInt()) return 0;
  return role.i;
}

// The first name must match whole, the second may stand anywhere: "搜索联系人" is excluded, "MsgView2"
// is not.
bool Excluded(const std::string& name) {
  return name == kMsgView || core::Contains(name, kSearch);
}

}  // namespace

bool SearchAccTree(core::Runtime& rt, const std::shared_ptr<IAccObject>& acc, std::int32_t scope,
                   const std::string& name) {
  IAccessibility& accessibility = rt.os.accessibility();
  std::shared_ptr<IAccEnum> enumerator = acc->enumerator();
  if (enumerator) enumerator->reset();
  std::int32_t count = 0;
  if (acc->childCount(count) != hr::kOk) count = 0;
  bool result = false;
  for (std::int32_t i = 1; i <= count; ++i) {
    const Node node = ChildNode(acc, enumerator.get(), i);
    const std::string nm = core::Trim(core::GetAccNameText(accessibility, node.owner, node.childId));
    // Nodes without a name are not compared, but they don't count as excluded, so the walk still
    // goes down into them below.
    if (nm != core::kAccNoValue && !nm.empty() && !Excluded(nm)) {
      const std::string roleText = core::GetAccRoleText(accessibility, node.owner, node.childId);
      // The scope stays set for the later siblings of this level and is handed down to everything
      // below them, not just to this item.
      if (NumericRole(node) == acc::kRoleListItem) scope = kScopeListItem;
      if (scope == kScopeListItem) result = core::SameText(nm, name);
      if (result) return true;
      // Tested after the comparison, so a link can itself be the match. Otherwise the level ends
      // here, without the link's children or later siblings, and the caller goes on with its own
      // next child.
      if (roleText == kLinkRoleText) return result;
    }
    if (node.object && !Excluded(nm)) {
      result = SearchAccTree(rt, node.object, scope, name);
      if (result) return true;
    }
  }
  return result;
}

namespace {

// True when a node below `acc` is named `name`.
bool HoldsNamed(core::Runtime& rt, const std::shared_ptr<IAccObject>& acc, const std::string& name) {
  std::shared_ptr<IAccEnum> enumerator = acc->enumerator();
  if (enumerator) enumerator->reset();
  std::int32_t count = 0;
  if (acc->childCount(count) != hr::kOk) count = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const Node node = ChildNode(acc, enumerator.get(), i);
    // Exact comparison, case included, after trimming the node's name; meant for fixed action
    // names rather than file names.
    if (core::Trim(core::GetAccNameText(rt.os.accessibility(), node.owner, node.childId)) == name)
      return true;
    if (node.object && HoldsNamed(rt, node.object, name)) return true;
  }
  return false;
}

// Counts at every depth, also inside an item already counted. Example: of three items named
// "a.zip", one of them holding "另存为", the count is 3, or 2 with `inTransferOnly`. An item without
// an object of its own has nothing to look through and counts either way.
std::int32_t CountListItems(core::Runtime& rt, const std::shared_ptr<IAccObject>& acc,
                            const std::string& name, bool inTransferOnly) {
  IAccessibility& accessibility = rt.os.accessibility();
  std::shared_ptr<IAccEnum> enumerator = acc->enumerator();
  if (enumerator) enumerator->reset();
  std::int32_t count = 0;
  if (acc->childCount(count) != hr::kOk) count = 0;
  std::int32_t found = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const Node node = ChildNode(acc, enumerator.get(), i);
    const std::string nm = core::Trim(core::GetAccNameText(accessibility, node.owner, node.childId));
    if (nm != core::kAccNoValue && !nm.empty() && !Excluded(nm)) {
      if (NumericRole(node) == acc::kRoleListItem && core::SameText(nm, name) &&
          !(inTransferOnly && node.object && HoldsNamed(rt, node.object, "另存为")))
        ++found;
      // Returns what this level has found so far, so items before the link keep their count: two
      // matches, a link and a third match give 2.
      if (core::GetAccRoleText(accessibility, node.owner, node.childId) == kLinkRoleText) return found;
    }
    if (node.object && !Excluded(nm)) found += CountListItems(rt, node.object, name, inTransferOnly);
  }
  return found;
}

// The names of the list items below `acc` that hold one of `actions`.
void CollectOffering(core::Runtime& rt, const std::shared_ptr<IAccObject>& acc,
                     const std::vector<std::string>& actions, std::vector<std::string>& names) {
  IAccessibility& accessibility = rt.os.accessibility();
  std::shared_ptr<IAccEnum> enumerator = acc->enumerator();
  if (enumerator) enumerator->reset();
  std::int32_t count = 0;
  if (acc->childCount(count) != hr::kOk) count = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const Node node = ChildNode(acc, enumerator.get(), i);
    const std::string nm = core::Trim(core::GetAccNameText(accessibility, node.owner, node.childId));
    if (nm != core::kAccNoValue && !nm.empty() && !Excluded(nm)) {
      if (NumericRole(node) == acc::kRoleListItem && node.object) {
        for (const std::string& action : actions) {
          if (!HoldsNamed(rt, node.object, action)) continue;
          names.push_back(nm);
          // One action is enough; without the break an item holding two of them would be listed
          // twice. Separate items of the same name still give one entry each.
          break;
        }
        // A list item with its own object is finished here: no items nested in it are collected,
        // and its role text isn't asked for.
        continue;
      }
      if (core::GetAccRoleText(accessibility, node.owner, node.childId) == kLinkRoleText) return;
    }
    if (node.object && !Excluded(nm)) CollectOffering(rt, node.object, actions, names);
  }
}

// Null both for a handle that is no window and for a window that gives no client object; the
// callers turn that into their own empty answer.
std::shared_ptr<IAccObject> ClientObject(core::Runtime& rt, Hwnd hwnd) {
  if (!rt.os.windows().isWindow(hwnd)) return nullptr;
  std::shared_ptr<IAccObject> client;
  if (rt.os.accessibility().objectFromWindow(hwnd, acc::kObjIdClient, client) != hr::kOk) return nullptr;
  return client;
}

}  // namespace

std::int32_t CountAccItems(core::Runtime& rt, Hwnd hwnd, const std::string& name) {
  const std::shared_ptr<IAccObject> client = ClientObject(rt, hwnd);
  return client ? CountListItems(rt, client, name, false) : 0;
}

std::int32_t CountAccItemsInTransfer(core::Runtime& rt, Hwnd hwnd, const std::string& name) {
  const std::shared_ptr<IAccObject> client = ClientObject(rt, hwnd);
  return client ? CountListItems(rt, client, name, true) : 0;
}

bool HasAccItem(core::Runtime& rt, Hwnd hwnd, const std::string& name) {
  const std::shared_ptr<IAccObject> client = ClientObject(rt, hwnd);
  if (!client) return false;
  AccVariant unused;
  client->role(AccVariant::empty(), unused);
  // The walk begins outside any list item, so names are compared only once one has been met. The
  // client object's own name is not looked at.
  return SearchAccTree(rt, client, kScopeAny, name);
}

std::vector<std::string> ListItemsOffering(core::Runtime& rt, Hwnd hwnd,
                                           const std::vector<std::string>& actions) {
  std::vector<std::string> names;
  if (const std::shared_ptr<IAccObject> client = ClientObject(rt, hwnd))
    CollectOffering(rt, client, actions, names);
  return names;
}

std::optional<std::vector<std::string>> ReadItemsOffering(core::Runtime& rt, Hwnd hwnd,
                                                          const std::vector<std::string>& actions) {
  const std::shared_ptr<IAccObject> client = ClientObject(rt, hwnd);
  std::int32_t children = 0;
  // The child count tells an unreadable tree from one that offers nothing: the first gives
  // nullopt, the second an empty vector. ListItemsOffering returns an empty vector for both.
  if (!client || client->childCount(children) != hr::kOk || children <= 0) return std::nullopt;
  std::vector<std::string> names;
  CollectOffering(rt, client, actions, names);
  return names;
}

}  // namespace fetchora::core
