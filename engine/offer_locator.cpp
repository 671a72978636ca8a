#include "engine/offer_locator.h"

#include <algorithm>
#include <stdexcept>

#include "engine/chat_walk.h"
#include "platform/codes.h"

namespace fetchora::engine {

using namespace platform;

namespace {
constexpr const char* kCancelAction = "取消";
}  // namespace

Point ActionPoint(core::Runtime& rt, Hwnd window, const std::shared_ptr<IAccObject>& node,
                  const AccVariant& child) {
  if (!node) throw std::runtime_error("RevFile: no action node");
  AccLocation at;
  const HResult hr = node->location(child, at);
  if (!hr::succeeded(hr)) throw std::runtime_error("RevFile: accLocation failed " + std::to_string(hr));
  const Rect r = rt.os.windows().windowRect(window);
  return {at.left - r.Left, at.top - r.Top};
}

std::vector<ListedOffer> ListOffers(core::Runtime& rt, const core::TGlobalConfig& GCF,
                                    const core::TWinInfo& chat) {
  std::vector<ListedOffer> listed;
  std::shared_ptr<IAccObject> root;
  const HResult h = rt.os.accessibility().objectFromWindow(chat.H, acc::kObjIdClient, root);
  if (!hr::succeeded(h) || !root) return listed;
  ScanState scratch;
  ChatWalk walk(rt, GCF, scratch,
                [](const core::TWinInfo&, const std::shared_ptr<IAccObject>&, const AccVariant&,
                   const std::string&, const std::string&, int) {});
  walk.setQuiet(true);
  const Rect window = rt.os.windows().windowRect(chat.H);
  walk.onAction([&](const SeenAction& a) {
    try {
      ListedOffer l{a.name, a.action, ActionPoint(rt, chat.H, a.node, a.child), a.accepted};
      // The whole action must show: QQ takes no click on a row it shows in part.
      AccLocation at;
      a.node->location(a.child, at);
      const Point topLeft{l.at.X + window.Left, l.at.Y + window.Top};
      const Point bottomRight{topLeft.X + std::max(at.width - 1, 0), topLeft.Y + std::max(at.height - 1, 0)};
      l.inView = !a.list || (a.list->contains(topLeft) && a.list->contains(bottomRight));
      listed.push_back(std::move(l));
    } catch (const std::exception&) {
      // An element without a place cannot be clicked; it is left out.
    }
  });
  try {
    walk.GetChildTree(chat, root, AccVariant::integer(acc::kChildIdSelf), 1, 0, "");
  } catch (const std::exception&) {
    listed.clear();
  }
  return listed;
}

std::optional<Rect> SaveAllButton(core::Runtime& rt, const core::TGlobalConfig& GCF,
                                  const core::TWinInfo& chat) {
  std::optional<Rect> button;
  std::shared_ptr<IAccObject> root;
  const HResult h = rt.os.accessibility().objectFromWindow(chat.H, acc::kObjIdClient, root);
  if (!hr::succeeded(h) || !root) return button;
  ScanState scratch;
  ChatWalk walk(rt, GCF, scratch,
                [](const core::TWinInfo&, const std::shared_ptr<IAccObject>&, const AccVariant&,
                   const std::string&, const std::string&, int) {});
  walk.setQuiet(true);
  walk.onSaveAllButton([&](const std::shared_ptr<IAccObject>& node, const AccVariant& child) {
    AccLocation at;
    if (!hr::succeeded(node->location(child, at))) return;
    const Rect r = rt.os.windows().windowRect(chat.H);
    const std::int32_t left = at.left - r.Left;
    const std::int32_t top = at.top - r.Top;
    button = Rect{left, top, left + at.width, top + at.height};
  });
  try {
    walk.GetChildTree(chat, root, AccVariant::integer(acc::kChildIdSelf), 1, 0, "");
  } catch (const std::exception&) {
    // A tree that cannot be read shows no button.
  }
  return button;
}

bool ClickMayCancelATransfer(const std::vector<ListedOffer>& listed, Point at) {
  const auto here =
      std::find_if(listed.begin(), listed.end(), [&](const ListedOffer& l) { return l.at == at; });
  if (here == listed.end()) return false;
  const auto transfer = [](const ListedOffer& l) { return l.action == kCancelAction; };
  // Each transfer above that ends before QQ takes the click moves the list
  // up a row under it.
  const auto reach = std::count_if(listed.begin(), here, transfer);
  const auto end = listed.end() - here > reach ? here + 1 + reach : listed.end();
  return std::any_of(here + 1, end, transfer);
}

OfferTracker::OfferTracker(std::vector<ListedOffer> start, const std::vector<core::TSaveFile>& offers) {
  for (ListedOffer& l : start) start_.push_back({std::move(l), false});
  std::vector<bool> taken(start_.size(), false);
  for (const core::TSaveFile& offer : offers) {
    // A new offer is the n-th listed "另存为" of its name, n its same-name
    // index; a resume the first listed resume of its name not yet taken.
    int sameName = offer.SameNameIndex;
    std::optional<std::size_t> entry;
    for (std::size_t i = 0; i < start_.size() && !entry; ++i) {
      const ListedOffer& l = start_[i].listed;
      if (!l.accepted || l.name != offer.RevFile || l.action != offer.Action) continue;
      if (offer.resumed() ? !taken[i] : sameName-- == 0) entry = i;
    }
    if (entry) taken[*entry] = true;
    entryOf_.push_back(entry);
  }
}

void OfferTracker::handled(std::size_t index) {
  if (index < entryOf_.size() && entryOf_[index]) start_[*entryOf_[index]].handled = true;
}

bool OfferTracker::stillThere(const Entry& was, const ListedOffer& now) const {
  if (now.name != was.listed.name || now.at.Y > was.listed.at.Y) return false;
  // A handled offer may show any action (its dialog may have been closed
  // unfilled); when a handled one is gone, taking its neighbour for it makes
  // the offers after it look gone too: they wait for the next scan, which
  // is safe, where a wrong click is not.
  if (was.handled) return true;
  // A running transfer may end up waiting to be resumed; an untouched offer
  // waits as it did.
  if (was.listed.action == "取消") return now.action != "另存为";
  return now.action == was.listed.action;
}

const ListedOffer* OfferTracker::findListed(const std::vector<ListedOffer>& now, std::size_t index) const {
  if (index >= entryOf_.size() || !entryOf_[index]) return nullptr;
  std::size_t next = 0;
  for (std::size_t i = 0; i < start_.size(); ++i) {
    const bool kept = next < now.size() && stillThere(start_[i], now[next]);
    if (i == *entryOf_[index]) {
      if (!kept || start_[i].handled) return nullptr;
      return &now[next];
    }
    if (kept) ++next;
  }
  return nullptr;
}

std::optional<Point> OfferTracker::find(const std::vector<ListedOffer>& now, std::size_t index) const {
  const ListedOffer* l = findListed(now, index);
  return l ? std::optional<Point>(l->at) : std::nullopt;
}

}  // namespace fetchora::engine
