// Where the main window's controls go in a client area of any size: the
// table's 96-dpi layout, scaled by the largest dpi up to the screen's at
// which it fits, then stretched or moved by each control's anchors to take
// up what is left. Pixels throughout; every place is relative to the
// client area of the parent window.
#pragma once

#include <unordered_map>

#include "shell/form.h"

namespace fetchora::shell {

struct Extent {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

// The main window's client area that the table was drawn for (96 dpi).
inline constexpr Extent kDesignClient{644, 385};
// What a page control's tab row and frame take of it (96 dpi): its sheets
// lie over the rest.
inline constexpr int kTabRowHeight = 25;
struct SheetInset {
  int Left = 4, Top = kTabRowHeight + 2, Right = 4, Bottom = 2;
};

// `v` pixels at 96 dpi, at `dpi`; halves away from zero.
int ScaleToDpi(int v, int dpi);

// The largest dpi, at most `screenDpi`, at which `design` fits in `client`.
int FitDpi(int screenDpi, Extent client, Extent design);

// The place of a control drawn at `design` (96 dpi) in a parent drawn at
// `parentDesign` that is now `parentActual` pixels, at `dpi`.
Bounds Anchored(const Bounds& design, const Anchors& anchors, Extent parentDesign, Extent parentActual,
                int dpi);

class FormLayout {
 public:
  explicit FormLayout(Form& form) : form_(form) {}

  // Lays every control out for a client area; the dpi they are laid out at.
  int layOut(Extent client, int screenDpi);
  // A control again, after its bounds changed; its parent stays.
  Bounds place(Control& control);
  int dpi() const { return dpi_; }
  Extent client() const { return client_; }
  // The last place of a control (nothing for one never placed).
  Bounds placed(Control& control) const;
  // The size of a control's parent as laid out.
  Extent parentExtent(Control& control) const;

 private:
  Extent designOf(Control* parent) const;
  Extent actualOf(Control* parent) const;
  Bounds sheetOf(Control& sheet) const;

  Form& form_;
  int dpi_ = 96;
  Extent client_{};
  std::unordered_map<Control*, Bounds> placed_;
};

}  // namespace fetchora::shell
