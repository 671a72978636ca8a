/*
 * Computes which columns are scrolled out behind the frozen ones and the widths that result. The
 * state is each column's own width plus first_, which scrollTo sets and the width queries read.
 */
#include "shell/frozen_columns.h"

#include <algorithm>
#include <cstdlib>

namespace fetchora::shell {

FrozenColumns::FrozenColumns(std::vector<int> widths, int frozen)
    : widths_(std::move(widths)), frozen_(std::clamp(frozen, 0, static_cast<int>(widths_.size()))) {}

void FrozenColumns::scrollTo(int first, int view) {
  // With widths 100, 50, 50, 50, one frozen and a view of 200, hiding one column leaves exactly
  // 200, so last is 1 and a request for 3 gives 1.
  int last = 0;
  while (last < columns() - frozen_ - 1 && shownTotal(last) > view) ++last;
  first_ = std::clamp(first, 0, last);
}

int FrozenColumns::shownTotal(int first) const {
  int sum = 0;
  for (int c = 0; c < columns(); ++c)
    if (c < frozen_ || c >= frozen_ + first) sum += widths_[c];
  return sum;
}

int FrozenColumns::padWidth(int view) const {
  return first_ == 0 ? 0 : std::max(0, view - shownTotal(first_));
}

int FrozenColumns::firstAt(int offset) const {
  int best = 0;
  int edge = 0;
  const int last = std::max(0, columns() - frozen_ - 1);
  for (int k = 1; k <= last; ++k) {
    const int before = edge;
    edge += widths_[frozen_ + k - 1];
    // A tie keeps the smaller count: with a 50-pixel column, offset 25 gives 0 and 26 gives 1.
    if (std::abs(edge - offset) < std::abs(before - offset)) best = k;
  }
  return best;
}

int FrozenColumns::fillerWidth() const {
  int sum = 0;
  for (int c = frozen_; c < frozen_ + first_; ++c) sum += widths_[c];
  return sum;
}

int FrozenColumns::shownWidth(int column) const {
  if (column < 0 || column >= columns()) return 0;
  return scrolledOut(column) ? 0 : widths_[column];
}

void FrozenColumns::resized(int column, int width) {
  // A scrolled-out column is shown 0 wide; accepting that width would lose its own.
  if (column >= 0 && column < columns() && !scrolledOut(column)) widths_[column] = std::max(0, width);
}

}  // namespace fetchora::shell
