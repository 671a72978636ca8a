/*
 * Hands out accessible objects for simulated windows and keeps a COM initialisation depth per
 * thread. Both look-ups, by handle and by point, end in clientObject, which joins a node tree to
 * its window through callbacks. Those callbacks hold this object's address, so it must outlive the
 * objects it gives out.
 */
#include "platform/sim/sim_accessibility.h"

#include "platform/codes.h"
#include "platform/sim/acc_objects.h"
#include "platform/sim/role_texts.h"

namespace fetchora::sim {

namespace hr = platform::hr;

// The first call on a thread gives kOk and nested ones kFalse, so three calls give kOk, kFalse,
// kFalse and depth 3. Callers outside a simulated thread share slot 0.
platform::HResult SimAccessibility::coInitialize() {
  SimThread* self = kernel_.current();
  int& depth = comDepth_[self ? self->id : 0];
  return depth++ == 0 ? hr::kOk : hr::kFalse;
}

void SimAccessibility::coUninitialize() {
  SimThread* self = kernel_.current();
  int& depth = comDepth_[self ? self->id : 0];
  if (depth > 0) --depth;
}

std::shared_ptr<platform::IAccObject> SimAccessibility::clientObject(Hwnd h) {
  SimWindow* w = windows_.table().find(h);
  if (!w) return nullptr;
  AccessibleClient client;
  if (w->behaviour) client = w->behaviour->accessible(h);
  if (!client.available) return nullptr;
  AccNodePtr root = client.root;
  // A behaviour without a tree of its own gets one bare client node the size of the window.
  if (!root)
    root = accObject(w->title, platform::acc::kRoleClient, Rect{0, 0, w->rect.width(), w->rect.height()});
  auto link = std::make_shared<AccWindowLink>();
  // Asked for afresh through the link, so the position follows a window that moves.
  link->origin = [this, h] {
    const Rect r = windows_.table().screenRect(h);
    return Point{r.Left, r.Top};
  };
  link->alive = [this, h] { return windows_.table().exists(h); };
  link->afterCall = [this, h] {
    ++calls_;
    SimWindow* win = windows_.table().find(h);
    if (win && win->behaviour) {
      // The local copy keeps the behaviour alive should its handler close the window.
      auto behaviour = win->behaviour;
      behaviour->onAccessibleCall(h);
    }
  };
  return std::make_shared<SimAccObject>(root, link);
}

platform::HResult SimAccessibility::objectFromWindow(Hwnd h, std::int32_t objId,
                                                     std::shared_ptr<platform::IAccObject>& out) {
  // Counted before the checks, so failed requests count too.
  ++fromWindow_;
  out.reset();
  if (!windows_.table().exists(h)) return hr::kInvalidArg;
  if (objId != platform::acc::kObjIdClient) return hr::kInvalidArg;
  out = clientObject(h);
  return out ? hr::kOk : hr::kFail;
}

// Gives the client object of the whole top-level window with the self child id, not the element
// under the point.
platform::HResult SimAccessibility::objectFromPoint(Point p, std::shared_ptr<platform::IAccObject>& out,
                                                    platform::AccVariant& childOut) {
  out.reset();
  childOut = platform::AccVariant::empty();
  const Hwnd h = windows_.table().topLevelAt(p);
  if (!h) return hr::kFail;
  out = clientObject(h);
  if (!out) return hr::kFail;
  childOut = platform::AccVariant::integer(platform::acc::kChildIdSelf);
  return hr::kOk;
}

std::string SimAccessibility::roleText(std::uint32_t role) {
  return chineseRoleText(role);
}

void SimAccessibility::oleaccVersion(std::uint32_t& version, std::uint32_t& build) {
  // Two 16-bit halves packed into one value: 7 low and 2 high make 0x00020007.
  version = 7u | (2u << 16);
  build = 9200u | (16384u << 16);
}

}  // namespace fetchora::sim
