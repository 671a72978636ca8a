// Where an offer's action sits now. QQ drops an offer from its list when
// its transfer ends or the sender cancels it, and the offers below move up;
// a click at the place the scan saw would then hit a neighbour and open
// that one's dialog. So between the clicks of one save stage the chat
// window is walked again (quietly) and each offer is found in the fresh
// list by its place in the order of the list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "core/window_records.h"
#include "platform/accessibility.h"

namespace fetchora::engine {

// Top-left corner of an action node relative to the window's outer
// rectangle, as a posted click wants it. Throws when the node has no place.
platform::Point ActionPoint(core::Runtime& rt, platform::Hwnd window,
                            const std::shared_ptr<platform::IAccObject>& node,
                            const platform::AccVariant& child);

struct ListedOffer {
  std::string name;    // trimmed, as the scan records it
  std::string action;  // "另存为", "继续接收" or "取消"
  platform::Point at;
  bool accepted = true;  // the extension filter lets it through
  // Inside the visible part of QQ's list: a click elsewhere reaches nothing
  // (or whatever lies there), so an offer out of view waits until the list
  // moves up.
  bool inView = true;
};

// Every offer the chat window lists now, running transfers and offers the
// extension filter refuses included, in list order; empty when its tree
// cannot be read.
std::vector<ListedOffer> ListOffers(core::Runtime& rt, const core::TGlobalConfig& GCF,
                                    const core::TWinInfo& chat);

// Where QQ's "全部另存为" button sits now, relative to the window's outer
// rectangle (as a posted click is placed); none when the chat shows none.
std::optional<platform::Rect> SaveAllButton(core::Runtime& rt, const core::TGlobalConfig& GCF,
                                            const core::TWinInfo& chat);

// True when a click at `at` could cancel a running transfer: each transfer
// above it that ends moves the list up a row, so a transfer as many rows
// below as there are transfers above may slide under the click. QQ may take
// a posted click after such a move.
bool ClickMayCancelATransfer(const std::vector<ListedOffer>& listed, platform::Point at);

// Follows the offers of one save stage through later walks of their chat
// window. Between two walks QQ only drops offers, changes their actions
// and adds new ones at the end, so the list at the start and a later one
// are matched in order: an offer keeps its action until it is handled. A
// new offer of the stage is the listed "另存为" of its name whose same-name
// index it carries (offers given up stay listed above a name sent again); a
// resume is the k-th listed resume of its name for the k-th of the stage.
class OfferTracker {
 public:
  OfferTracker(std::vector<ListedOffer> start, const std::vector<core::TSaveFile>& offers);

  // Where `offers[index]` is in `now`, when it is still listed with its
  // action; none when it is gone or nobody can tell.
  std::optional<platform::Point> find(const std::vector<ListedOffer>& now, std::size_t index) const;
  // The same, with all that `now` says of it.
  const ListedOffer* findListed(const std::vector<ListedOffer>& now, std::size_t index) const;
  // The offer's action was clicked and its dialog came.
  void handled(std::size_t index);

 private:
  struct Entry {
    ListedOffer listed;
    bool handled = false;
  };
  bool stillThere(const Entry& was, const ListedOffer& now) const;

  std::vector<Entry> start_;
  std::vector<std::optional<std::size_t>> entryOf_;  // per offer of the stage
};

}  // namespace fetchora::engine
