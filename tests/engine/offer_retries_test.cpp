// The bound of failed attempts per offer, the order failed offers are tried
// in, and what is forgotten once QQ no longer lists an offer.
#include "engine/offer_retries.h"

#include <gtest/gtest.h>

namespace fetchora::engine {
namespace {

const OfferKey kA{7, "a.zip", 0};
const OfferKey kB{7, "b.txt", 0};

struct BoundCase {
  const char* what;
  std::vector<std::uint32_t> failedAt;  // ticks of the failed attempts' clicks
  bool givenUp;
};

TEST(OfferRetries, AnOfferIsGivenUpAfterThreeAttemptsSpreadOverTheSpan) {
  using retry_bound::kSpanMs;
  const BoundCase cases[] = {
      {"two attempts", {0, kSpanMs + 1}, false},
      {"three attempts too close together", {0, 10, kSpanMs - 1}, false},
      {"three attempts over the span", {0, 10, kSpanMs}, true},
      {"the tick count wraps between them", {0xFFFFFF00u, 0xFFFFFFF0u, kSpanMs - 0x100}, true},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    OfferRetries r;
    bool past = false;
    for (std::uint32_t at : c.failedAt) past = r.failed(kA, c.failedAt.front(), at, true);
    EXPECT_EQ(past, c.givenUp);
  }
}

TEST(OfferRetries, FailedOffersAreTriedAfterTheOthersTheLongestAgoFirst) {
  OfferRetries r;
  r.failed(kA, 0, 0, true);
  r.failed(kB, 100, 100, true);
  const OfferKey fresh{7, "c.txt", 0};
  EXPECT_LT(r.rank(fresh), r.rank(kA));
  EXPECT_LT(r.rank(kA), r.rank(kB));
  r.saved(kA);
  EXPECT_EQ(r.rank(kA), 0u);
}

TEST(OfferRetries, ADialogIsAwaitedOnlyForAClickWithoutOneAndOnlyForAWhile) {
  OfferRetries r;
  r.failed(kB, 0, 3000, false);  // its dialog came but did not take the target
  EXPECT_EQ(r.awaitedDialog(7, 3000), nullptr);
  r.failed(kA, 1000, 4000, true);
  ASSERT_NE(r.awaitedDialog(7, 4000), nullptr);
  EXPECT_EQ(*r.awaitedDialog(7, 4000), kA);
  EXPECT_EQ(r.awaitedDialog(8, 4000), nullptr);
  EXPECT_EQ(r.awaitedDialog(7, 1000 + retry_bound::kLateDialogMs), nullptr);
}

// Clicks within the hold fall while QQ still brings the first dialog; a
// click after the hold may bring a late dialog of its own.
TEST(OfferRetries, AClickWithoutADialogAfterTheHoldStartsItAgain) {
  constexpr std::uint32_t hold = retry_bound::kLateDialogMs;
  OfferRetries r;
  r.failed(kA, 0, 3000, true);
  r.failed(kA, 5000, 8000, true);  // within the hold: it still runs from the first click
  EXPECT_EQ(r.awaitedDialog(7, hold), nullptr);
  r.failed(kA, hold + 60000, hold + 63000, true);
  ASSERT_NE(r.awaitedDialog(7, hold + 63000), nullptr);
  EXPECT_EQ(*r.awaitedDialog(7, hold + 63000), kA);
  EXPECT_EQ(r.awaitedDialog(7, 2 * hold + 60000), nullptr);
}

TEST(OfferRetries, AGivenUpOfferIsKnownUntilItsChatNoLongerListsIt) {
  OfferRetries r;
  const OfferKey second{7, "a.zip", 1};
  r.giveUp(second);
  EXPECT_TRUE(r.givenUp(second));
  EXPECT_FALSE(r.givenUp(kA));
  r.listed(8, {});  // another chat
  EXPECT_TRUE(r.givenUp(second));
  r.listed(7, {{"a.zip", 2}});
  EXPECT_TRUE(r.givenUp(second));
  r.listed(7, {{"a.zip", 1}});  // one of the two left: offered anew, it starts afresh
  EXPECT_FALSE(r.givenUp(second));
}

}  // namespace
}  // namespace fetchora::engine
