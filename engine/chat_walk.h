// The walk over a chat window's accessibility tree: finds the pending file
// offers (list items with a "另存为" or "继续接收" action), notes whether the
// window shows a file panel, and keeps out of the subtrees that never hold
// an offer (the message history, search boxes, links).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "core/window_records.h"
#include "platform/accessibility.h"

namespace fetchora::engine {

// What one scan of a chat window collects.
struct ScanState {
  std::vector<core::TSaveFile> WtFile;  // offers registered, in the order met
  bool HasFile = false;                 // a file panel or an offer was seen
  // Offers QQ lists ("另存为" or "继续接收" under a list item), before any
  // filter: QQ's own "全部另存为" saves every one of them.
  int Listed = 0;
  bool iMsgBox = true;  // false once a stop marker was met
};

// An action under a list item as the walk met it, whether or not the offer
// passed the extension filter.
struct SeenAction {
  std::string name;    // the item's name, trimmed
  std::string action;  // "另存为", "继续接收" or "取消"
  std::shared_ptr<platform::IAccObject> node;
  platform::AccVariant child;
  bool accepted = true;                // the extension filter let the offer through
  std::optional<platform::Rect> list;  // the list's place on the screen, when it tells
};

// Registers one offer: the window, the action node (object, child id), the
// offered name, the action's name and 1 for a resumed transfer.
using OfferRegistrar =
    std::function<void(const core::TWinInfo& doHwd, const std::shared_ptr<platform::IAccObject>& ChIAcc,
                       const platform::AccVariant& ChIVar, const std::string& FileName,
                       const std::string& ActName, int isXuchuan)>;

class ChatWalk {
 public:
  ChatWalk(core::Runtime& rt, const core::TGlobalConfig& GCF, ScanState& scan, OfferRegistrar addRevArray);

  // Examines the children of `IAccParent` at depth `levl` (1 for the client
  // object) with the context handed down: `iRole` 34 below an accepted list
  // item, `fName` that item's name and `offeredName` the same name as QQ
  // shows it, blanks included. `varAcc` is carried along only.
  void GetChildTree(const core::TWinInfo& doHwd, const std::shared_ptr<platform::IAccObject>& IAccParent,
                    const platform::AccVariant& varAcc, int levl, int iRole, std::string fName,
                    std::string offeredName = {});

  // A quiet walk writes nothing to the diagnostics and leaves the
  // version check alone; it only lists what it finds.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  // Hands every action under a list item over, refused offers and running
  // transfers ("取消") included.
  void onAction(std::function<void(const SeenAction&)> seen) { seenAction_ = std::move(seen); }
  // Hands over QQ's "全部另存为" button (its object and child id) when met.
  void onSaveAllButton(
      std::function<void(const std::shared_ptr<platform::IAccObject>&, const platform::AccVariant&)> seen) {
    saveAllButton_ = std::move(seen);
  }

 private:
  struct Level;
  struct Child;

  void log(const std::string& text, int channel);
  void logChildCount(std::int32_t count);
  // False when the level ends at this child.
  bool visitChild(Level& level, std::int32_t position);
  bool classify(Level& level, Child& child);
  bool testOffer(Level& level, const Child& child);
  void noteListItem(const Level& level, bool accepted);
  void noteAction(const Level& level, const Child& child);
  bool acceptsExtension(const std::string& name);

  core::Runtime& rt_;
  const core::TGlobalConfig& GCF_;
  ScanState& scan_;
  OfferRegistrar addRevArray_;
  bool quiet_ = false;
  std::function<void(const SeenAction&)> seenAction_;
  // The list of the last list item met, and whether the filter refused that item.
  std::optional<platform::Rect> list_;
  bool itemRefused_ = false;
  std::function<void(const std::shared_ptr<platform::IAccObject>&, const platform::AccVariant&)>
      saveAllButton_;
};

}  // namespace fetchora::engine
