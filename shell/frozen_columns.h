// Sideways scrolling of a grid whose first columns stay in view. It goes by
// whole columns: the columns scrolled out behind the frozen ones are shown
// 0 wide, and a filler in front of the frozen columns, as wide as those
// columns together, keeps the grid's width and so its scroll range; the
// grid is then scrolled by the filler's width, which puts the frozen
// columns at its left edge. A pad after the last column lets the filler
// go out of view when the rest is narrower than the grid.
#pragma once

#include <vector>

namespace fetchora::shell {

class FrozenColumns {
 public:
  // `widths`: every column's own width, the frozen ones first.
  FrozenColumns(std::vector<int> widths, int frozen);

  // How many columns behind the frozen ones are scrolled out.
  int first() const { return first_; }
  // Clamped to the columns there are; the last one always stays in view,
  // and no more are scrolled out than it takes for the rest to fit in a
  // grid `view` pixels wide.
  void scrollTo(int first, int view);
  // The first that a scroll offset in pixels comes nearest to.
  int firstAt(int offset) const;
  // The filler's width: the scroll offset of the grid.
  int fillerWidth() const;
  // A column's width as shown: 0 while it is scrolled out.
  int shownWidth(int column) const;
  // The pad after the last column in a grid `view` pixels wide.
  int padWidth(int view) const;
  // The user gave a column in view another width.
  void resized(int column, int width);
  int columns() const { return static_cast<int>(widths_.size()); }
  bool scrolledOut(int column) const { return column >= frozen_ && column < frozen_ + first_; }
  // Whether a column the user drags may be dropped at this place of the
  // grid's display order (the filler first, then the columns, the pad
  // last): only behind the frozen columns and in front of the pad, so the
  // frozen ones stay first and the scrolling stays right.
  bool mayDropAt(int orderPosition) const { return orderPosition > frozen_ && orderPosition <= columns(); }

 private:
  // The width of the columns in view with `first` scrolled out.
  int shownTotal(int first) const;

  std::vector<int> widths_;
  int frozen_;
  int first_ = 0;
};

}  // namespace fetchora::shell
