// Sideways scrolling of the records grid by whole columns behind the frozen
// date and nickname.
#include "shell/frozen_columns.h"

#include <gtest/gtest.h>

#include <vector>

namespace fetchora::shell {
namespace {

// The indicator, the date and the nickname stay; the name, QQ and path scroll.
const std::vector<int> kWidths{36, 142, 99, 182, 76, 191};

std::vector<int> Shown(const FrozenColumns& f, int view) {
  std::vector<int> r{f.fillerWidth()};
  for (int c = 0; c < f.columns(); ++c) r.push_back(f.shownWidth(c));
  r.push_back(f.padWidth(view));
  return r;
}

TEST(FrozenColumns, ScrolledOutColumnsMoveIntoTheFillerAndTheFrozenOnesStay) {
  struct Case {
    int first;
    int view;
    std::vector<int> shown;  // the filler, each column, the pad
  };
  const Case cases[] = {
      {0, 400, {0, 36, 142, 99, 182, 76, 191, 0}},
      {1, 400, {182, 36, 142, 99, 0, 76, 191, 0}},
      {2, 400, {258, 36, 142, 99, 0, 0, 191, 0}},
      {5, 400, {258, 36, 142, 99, 0, 0, 191, 0}},  // the last column stays in view
      {-1, 400, {0, 36, 142, 99, 182, 76, 191, 0}},
      {2, 632, {182, 36, 142, 99, 0, 76, 191, 88}},  // one column out already fits
      {1, 726, {0, 36, 142, 99, 182, 76, 191, 0}},   // everything fits
  };
  for (const Case& c : cases) {
    FrozenColumns f(kWidths, 3);
    f.scrollTo(c.first, c.view);
    EXPECT_EQ(Shown(f, c.view), c.shown) << c.first << " in " << c.view;
  }
}

TEST(FrozenColumns, AThumbOffsetGoesToTheNearestColumnEdge) {
  const std::pair<int, int> cases[] = {{0, 0}, {90, 0}, {92, 1}, {182, 1}, {219, 1}, {221, 2}, {900, 2}};
  for (const auto& [offset, first] : cases)
    EXPECT_EQ(FrozenColumns(kWidths, 3).firstAt(offset), first) << offset;
}

TEST(FrozenColumns, OnlyColumnsInViewTakeANewWidth) {
  FrozenColumns f(kWidths, 3);
  f.scrollTo(1, 400);
  f.resized(3, 50);  // scrolled out: no handle to drag
  f.resized(5, 200);
  f.scrollTo(0, 400);
  EXPECT_EQ(Shown(f, 400), (std::vector<int>{0, 36, 142, 99, 182, 76, 200, 0}));
}

// Display order: the filler, the indicator, date, nickname (frozen), the
// three others, the pad. A dragged column lands only among the others.
TEST(FrozenColumns, ADraggedColumnIsNeverDroppedInFrontOfOrAmongTheFrozenOnes) {
  const FrozenColumns f(kWidths, 3);
  const std::vector<bool> allowed{false, false, false, false, true, true, true, false};
  for (int position = -1; position < 8; ++position)
    EXPECT_EQ(f.mayDropAt(position), position >= 0 && allowed[position]) << position;
}

}  // namespace
}  // namespace fetchora::shell
