// Whether a QQ chat window still lists an element of a given name inside one
// of its list items (an offer in the transfer list, or its "取消" action).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "platform/accessibility.h"

namespace fetchora::core {

// Scope markers of the walk: anywhere, or below a list item.
constexpr std::int32_t kScopeAny = 0;
constexpr std::int32_t kScopeListItem = 34;

// True when the window's client tree holds, within a list item's scope, an
// element whose name equals `name` without regard to ASCII case. False for a
// window that is gone or gives no accessible object. Throws
// core::AccRoleError for a node whose role is no number.
bool HasAccItem(core::Runtime& rt, platform::Hwnd hwnd, const std::string& name);

// How many list items of the window's client tree are named `name` (ASCII
// case ignored), with the same nodes skipped as HasAccItem skips: QQ lists
// one item for each offer of that name still in its transfer list. 0 for a
// window that is gone or gives no accessible object.
std::int32_t CountAccItems(core::Runtime& rt, platform::Hwnd hwnd, const std::string& name);
// The same, without the items that still offer "另存为": those offers were
// never saved (not yet, or given up), so no saving row is theirs.
std::int32_t CountAccItemsInTransfer(core::Runtime& rt, platform::Hwnd hwnd, const std::string& name);

// The names of the list items that hold one of `actions` ("另存为",
// "继续接收"), in list order; empty for a window that is gone.
std::vector<std::string> ListItemsOffering(core::Runtime& rt, platform::Hwnd hwnd,
                                           const std::vector<std::string>& actions);

// The same, or nothing when the window's tree cannot be read now (the window
// is gone, gives no accessible object, or one without children): a list
// that cannot be read says nothing of what QQ still offers.
std::optional<std::vector<std::string>> ReadItemsOffering(core::Runtime& rt, platform::Hwnd hwnd,
                                                          const std::vector<std::string>& actions);

// The walk behind HasAccItem over the children of `acc`. It skips the
// message view and search nodes and stops a level at a link.
bool SearchAccTree(core::Runtime& rt, const std::shared_ptr<platform::IAccObject>& acc, std::int32_t scope,
                   const std::string& name);

}  // namespace fetchora::core
