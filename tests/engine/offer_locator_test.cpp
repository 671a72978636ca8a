// Whether a click on an offer's action could land on the "取消" of a
// running transfer once QQ's list moves up under it.
#include "engine/offer_locator.h"

#include <gtest/gtest.h>

namespace fetchora::engine {
namespace {

struct ListCase {
  const char* label;
  std::vector<const char*> actions;  // top to bottom; the clicked offer is at `clicked`
  std::size_t clicked;
  bool mayCancel;
};
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.label;
}

class CancelRiskTest : public ::testing::TestWithParam<ListCase> {};

// Each transfer above that ends before QQ takes the click moves the list up
// a row: a transfer as many rows below as there are transfers above is in reach.
TEST_P(CancelRiskTest, ATransferBelowWithinReachOfTheTransfersAboveMakesTheRisk) {
  std::vector<ListedOffer> listed;
  for (std::size_t i = 0; i < GetParam().actions.size(); ++i)
    listed.push_back(
        {"f" + std::to_string(i), GetParam().actions[i], {500, static_cast<std::int32_t>(100 + 40 * i)}});
  EXPECT_EQ(ClickMayCancelATransfer(listed, listed[GetParam().clicked].at), GetParam().mayCancel);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CancelRiskTest,
    ::testing::Values(ListCase{"transfer above and right below", {"取消", "另存为", "取消"}, 1, true},
                      ListCase{"nothing above can leave", {"另存为", "另存为", "取消"}, 1, false},
                      ListCase{"below waits to be saved", {"取消", "另存为", "另存为", "取消"}, 1, false},
                      ListCase{"last in the list", {"取消", "另存为"}, 1, false},
                      ListCase{"a resume between transfers", {"取消", "继续接收", "取消"}, 1, true},
                      ListCase{"first in the list", {"另存为", "取消", "取消"}, 0, false},
                      ListCase{"two transfers above, one two rows below",
                               {"取消", "取消", "另存为", "继续接收", "取消"},
                               2,
                               true},
                      ListCase{"one transfer above, one two rows below",
                               {"取消", "另存为", "继续接收", "取消"},
                               1,
                               false}));

}  // namespace
}  // namespace fetchora::engine
