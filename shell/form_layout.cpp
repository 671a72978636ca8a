/*
 * Turns the 96-dpi bounds of the controls into pixel places. layOut fixes the client area and dpi
 * first, then places the controls one by one and records each result in placed_. A child's place
 * depends on its parent's recorded size, so parents must come first. Tab sheets take their place
 * from the page control instead of from their own bounds.
 */
#include "shell/form_layout.h"

#include <algorithm>

namespace fetchora::shell {

namespace {

// Moves or stretches one axis: [lo, hi) by `delta`.
void Follow(int& lo, int& hi, bool near, bool far, int delta) {
  if (near && far) {
    hi += delta;
  } else if (far) {
    lo += delta;
    hi += delta;
  } else if (!near) {
    // Both edges move by the same half, so the size holds; an odd delta of 7 moves them by 3.
    lo += delta / 2;
    hi += delta / 2;
  }
}

// Keeps a tiny or empty client area from scaling everything to nothing; at this floor the layout
// may no longer fit.
constexpr int kLeastDpi = 24;

}  // namespace

// Adding 48, half of 96, rounds to nearest, and negatives are mirrored because division truncates
// toward zero: 3 at 144 dpi is 4.5 and gives 5, -3 gives -5. The product is 64-bit so that it
// cannot overflow.
int ScaleToDpi(int v, int dpi) {
  const long long n = static_cast<long long>(v) * dpi;
  return static_cast<int>(n >= 0 ? (n + 48) / 96 : -((-n + 48) / 96));
}

// The tighter side decides, rounded down: a 1288x577 client for a 644x385 design on a 192-dpi
// screen allows 192 across but 143 down, so 143. A design side of 0 sets no limit.
int FitDpi(int screenDpi, Extent client, Extent design) {
  int dpi = screenDpi;
  if (design.Width > 0) dpi = std::min(dpi, client.Width * 96 / design.Width);
  if (design.Height > 0) dpi = std::min(dpi, client.Height * 96 / design.Height);
  return std::max(dpi, kLeastDpi);
}

Bounds Anchored(const Bounds& design, const Anchors& anchors, Extent parentDesign, Extent parentActual,
                int dpi) {
  // Edges are scaled rather than sizes, so controls that touch at 96 dpi still touch. At 144 dpi,
  // left 1 and width 1 give edges 2 and 3, and a neighbour starting at 2 also begins at 3.
  int left = ScaleToDpi(design.Left, dpi);
  int right = ScaleToDpi(design.Left + design.Width, dpi);
  int top = ScaleToDpi(design.Top, dpi);
  int bottom = ScaleToDpi(design.Top + design.Height, dpi);
  Follow(left, right, anchors.Left, anchors.Right, parentActual.Width - ScaleToDpi(parentDesign.Width, dpi));
  Follow(top, bottom, anchors.Top, anchors.Bottom,
         parentActual.Height - ScaleToDpi(parentDesign.Height, dpi));
  // A stretched control can lose more than its width when the parent is smaller than its scaled
  // design; it then ends at 0.
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

int FormLayout::layOut(Extent client, int screenDpi) {
  client_ = client;
  dpi_ = FitDpi(screenDpi, client, kDesignClient);
  placed_.clear();
  // The table lists parents before their children.
  for (Control* c : form_.controls())
    if (c->kind() != ControlKind::Form) place(*c);
  return dpi_;
}

// Renews only this control's entry; the places of its children are not recomputed.
Bounds FormLayout::place(Control& control) {
  Control* parent = control.parent();
  const Bounds b =
      control.kind() == ControlKind::TabSheet
          ? sheetOf(control)
          : Anchored(control.bounds(), control.anchors(), designOf(parent), actualOf(parent), dpi_);
  placed_[&control] = b;
  return b;
}

Bounds FormLayout::placed(Control& control) const {
  auto it = placed_.find(&control);
  return it == placed_.end() ? Bounds{} : it->second;
}

Extent FormLayout::parentExtent(Control& control) const {
  Control* parent = control.parent();
  // A sheet is placed beside its page control, so its parent window is one level higher.
  if (control.kind() == ControlKind::TabSheet && parent) parent = parent->parent();
  return actualOf(parent);
}

// A sheet lies over its page control's display area, beside it in the
// page control's parent.
Bounds FormLayout::sheetOf(Control& sheet) const {
  Control* pages = sheet.parent();
  if (!pages) return {};
  const Bounds p = placed(*pages);
  const SheetInset in;
  const int left = p.Left + ScaleToDpi(in.Left, dpi_);
  const int top = p.Top + ScaleToDpi(in.Top, dpi_);
  return {left, top, std::max(0, p.Left + p.Width - ScaleToDpi(in.Right, dpi_) - left),
          std::max(0, p.Top + p.Height - ScaleToDpi(in.Bottom, dpi_) - top)};
}

// A sheet's size comes from its page control less the insets: 400x200 gives 392x171.
Extent FormLayout::designOf(Control* parent) const {
  if (!parent || parent->kind() == ControlKind::Form) return kDesignClient;
  if (parent->kind() == ControlKind::TabSheet) {
    Control* pages = parent->parent();
    const Bounds p = pages ? pages->bounds() : Bounds{};
    const SheetInset in;
    return {p.Width - in.Left - in.Right, p.Height - in.Top - in.Bottom};
  }
  return {parent->bounds().Width, parent->bounds().Height};
}

Extent FormLayout::actualOf(Control* parent) const {
  if (!parent || parent->kind() == ControlKind::Form) return client_;
  auto it = placed_.find(parent);
  if (it != placed_.end()) return {it->second.Width, it->second.Height};
  // A parent without a recorded place counts at its scaled design size.
  return {ScaleToDpi(parent->bounds().Width, dpi_), ScaleToDpi(parent->bounds().Height, dpi_)};
}

}  // namespace fetchora::shell
