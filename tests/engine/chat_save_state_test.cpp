// The save-stage state of one chat window: every move of an offer's stage,
// the bound of failed attempts, the dialog in flight and what is forgotten
// once QQ no longer lists an offer.
#include "engine/chat_save_state.h"

#include <gtest/gtest.h>

namespace fetchora::engine {
namespace {

using S = OfferStage;
using E = SaveEvent;

const OfferId kA{"a.zip", 0};
const OfferId kB{"b.txt", 0};

struct StageMove {
  S from;
  E event;
  bool pastBound;
  S to;
};

class OfferStageTable : public ::testing::TestWithParam<StageMove> {};

TEST_P(OfferStageTable, MovesTheOfferAsTheTableSays) {
  const StageMove& m = GetParam();
  EXPECT_EQ(NextStage(m.from, m.event, m.pastBound), m.to);
}

INSTANTIATE_TEST_SUITE_P(Moves, OfferStageTable,
                         ::testing::Values(
                             // A click without a dialog: the dialog may still come.
                             StageMove{S::Waiting, E::NoDialog, false, S::Awaiting},
                             StageMove{S::Failing, E::NoDialog, false, S::Awaiting},
                             StageMove{S::Awaiting, E::NoDialog, false, S::Awaiting},
                             // A dialog that came and could not be filled.
                             StageMove{S::Waiting, E::NotTaken, false, S::Failing},
                             StageMove{S::Waiting, E::UnusableTarget, false, S::Failing},
                             StageMove{S::Waiting, E::ForeignName, false, S::Failing},
                             StageMove{S::Awaiting, E::NotTaken, false, S::Failing},
                             // Another click's dialog came: the awaited one is not coming any more.
                             StageMove{S::Awaiting, E::NotOurs, false, S::Failing},
                             StageMove{S::Awaiting, E::DialogCame, false, S::Failing},
                             StageMove{S::Waiting, E::NotOurs, false, S::Waiting},
                             // No fault of the offer's: nothing changes.
                             StageMove{S::Waiting, E::Missed, false, S::Waiting},
                             StageMove{S::Waiting, E::OutOfView, false, S::Waiting},
                             StageMove{S::Waiting, E::ChatBusy, false, S::Waiting},
                             StageMove{S::Failing, E::OutOfView, false, S::Failing},
                             StageMove{S::Awaiting, E::ChatBusy, false, S::Awaiting},
                             StageMove{S::Awaiting, E::StillAwaited, false, S::Awaiting},
                             // Saved from wherever it stood.
                             StageMove{S::Waiting, E::Saved, false, S::Saved},
                             StageMove{S::Awaiting, E::Saved, false, S::Saved},
                             StageMove{S::Failing, E::Saved, false, S::Saved},
                             // The bound.
                             StageMove{S::Awaiting, E::NoDialog, true, S::GivenUp},
                             StageMove{S::Failing, E::NotTaken, true, S::GivenUp},
                             StageMove{S::Failing, E::UnusableTarget, true, S::GivenUp},
                             StageMove{S::Failing, E::ForeignName, true, S::GivenUp},
                             StageMove{S::Failing, E::Missed, true, S::Failing},
                             // Given up, it stays so while listed; unlisted, everything is forgotten.
                             StageMove{S::GivenUp, E::Saved, false, S::GivenUp},
                             StageMove{S::GivenUp, E::NoDialog, true, S::GivenUp},
                             StageMove{S::GivenUp, E::Unlisted, false, S::Waiting},
                             StageMove{S::Failing, E::Unlisted, false, S::Waiting},
                             StageMove{S::Awaiting, E::Unlisted, false, S::Waiting}));

struct BoundCase {
  const char* what;
  std::vector<std::uint32_t> failedAt;  // ticks of the failed attempts' clicks
  bool givenUp;
};

TEST(ChatSaveState, AnOfferIsGivenUpAfterThreeAttemptsSpreadOverTheSpan) {
  using retry_bound::kSpanMs;
  const BoundCase cases[] = {
      {"two attempts", {0, kSpanMs + 1}, false},
      {"three attempts too close together", {0, 10, kSpanMs - 1}, false},
      {"three attempts over the span", {0, 10, kSpanMs}, true},
      {"the tick count wraps between them", {0xFFFFFF00u, 0xFFFFFFF0u, kSpanMs - 0x100}, true},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    ChatSaveState chat;
    S stage = S::Waiting;
    for (std::uint32_t at : c.failedAt) stage = chat.record(kA, E::NoDialog, at, at);
    EXPECT_EQ(stage == S::GivenUp, c.givenUp);
  }
}

TEST(ChatSaveState, AttemptsThatAreNoFaultOfTheOffersNeverGiveItUp) {
  ChatSaveState chat;
  for (E e : {E::Missed, E::OutOfView, E::ChatBusy, E::NotOurs, E::StillAwaited}) {
    for (std::uint32_t at = 0; at < 5 * retry_bound::kSpanMs; at += 1000) chat.record(kA, e, at, at);
  }
  EXPECT_EQ(chat.stage(kA), S::Waiting);
}

TEST(ChatSaveState, FailedOffersAreTriedAfterTheOthersTheLongestAgoFirst) {
  ChatSaveState chat;
  chat.record(kA, E::NoDialog, 0, 0);
  chat.record(kB, E::NotTaken, 100, 100);
  const OfferId fresh{"c.txt", 0};
  EXPECT_LT(chat.rank(fresh), chat.rank(kA));
  EXPECT_LT(chat.rank(kA), chat.rank(kB));
  chat.record(kA, E::Saved, 200, 200);
  EXPECT_EQ(chat.rank(kA), 0u);
}

// The one unanswered click of the chat: its offer goes first for a while,
// and until much later no other offer is blamed for a click without a dialog.
TEST(ChatSaveState, TheUnansweredClickIsAwaitedThenHoldsTheChatThenIsForgotten) {
  ChatSaveState chat;
  chat.record(kB, E::NotTaken, 0, 3000);  // its dialog came
  EXPECT_FALSE(chat.awaited(3000));
  EXPECT_FALSE(chat.inFlight(3000));
  chat.record(kA, E::NoDialog, 1000, 4000, {830, 162});
  EXPECT_EQ(chat.awaited(4000), kA);
  chat.record(kA, E::StillAwaited, 6000, 9000);  // waited for, unclicked: the click is still unanswered
  EXPECT_EQ(chat.awaited(9000), kA);
  EXPECT_EQ(chat.unansweredAt(), (platform::Point{830, 162}));
  EXPECT_FALSE(chat.awaited(1000 + retry_bound::kLateDialogMs));
  EXPECT_EQ(chat.inFlight(1000 + retry_bound::kLateDialogMs), kA);
  EXPECT_FALSE(chat.inFlight(1000 + retry_bound::kChatBusyMs));
  chat.dialogCame();
  EXPECT_FALSE(chat.inFlight(5000));
  EXPECT_EQ(chat.stage(kA), S::Failing);
}

// Clicks within the hold fall while QQ still brings the first dialog; a
// click after the hold may bring a late dialog of its own.
TEST(ChatSaveState, AClickWithoutADialogAfterTheHoldStartsItAgain) {
  constexpr std::uint32_t hold = retry_bound::kLateDialogMs;
  ChatSaveState within;
  within.record(kA, E::NoDialog, 0, 3000);
  within.record(kA, E::NoDialog, 5000, 8000);  // within the hold: it still runs from the first click
  EXPECT_FALSE(within.awaited(hold));
  ChatSaveState after;
  after.record(kA, E::NoDialog, 0, 3000);
  after.record(kA, E::NoDialog, hold + 60000, hold + 63000);
  EXPECT_EQ(after.awaited(hold + 63000), kA);
  EXPECT_FALSE(after.awaited(2 * hold + 60000));
}

// Offers whose dialogs never come must not excuse each other for ever: the
// chat counts as holding a dialog back only for a while after its first
// click without one, however many follow.
TEST(ChatSaveState, TheChatBusyExcuseRunsFromTheFirstClickWithoutADialog) {
  constexpr std::uint32_t busy = retry_bound::kChatBusyMs;
  ChatSaveState chat;
  chat.record(kA, E::NoDialog, 0, 3000);
  chat.record(kB, E::ChatBusy, 20000, 23000);
  chat.record(kA, E::NoDialog, 40000, 43000);
  EXPECT_EQ(chat.inFlight(busy - 1), kA);
  EXPECT_FALSE(chat.inFlight(busy));
  chat.dialogCame();
  chat.record(kB, E::NoDialog, busy + 1000, busy + 4000);
  EXPECT_EQ(chat.inFlight(busy + 4000), kB);  // a dialog came: the chat's quiet starts anew
}

TEST(ChatSaveState, AnOfferIsExcusedForAWhileAtMost) {
  constexpr std::uint32_t busy = retry_bound::kChatBusyMs;
  ChatSaveState chat;
  EXPECT_TRUE(chat.excusable(kB, 0));
  chat.record(kB, E::ChatBusy, 5000, 8000);
  chat.dialogCame();  // another offer's dialog: the excuse does not start again
  chat.record(kB, E::ChatBusy, 30000, 33000);
  EXPECT_TRUE(chat.excusable(kB, 5000 + busy - 1));
  EXPECT_FALSE(chat.excusable(kB, 5000 + busy));
  EXPECT_TRUE(chat.excusable(kA, 5000 + busy));
}

// A click without a dialog beside an unanswered one may itself still be on
// its way: the chat gets no new click for a hold's length, or until a dialog.
TEST(ChatSaveState, AClickWithoutADialogBesideAnUnansweredOnePausesTheChat) {
  ChatSaveState chat;
  chat.record(kA, E::NoDialog, 0, 3000);
  EXPECT_FALSE(chat.clicksPaused(3000));
  chat.record(kB, E::ChatBusy, 12000, 15000);
  EXPECT_TRUE(chat.clicksPaused(15000));
  EXPECT_FALSE(chat.clicksPaused(12000 + retry_bound::kLateDialogMs));
  chat.dialogCame();
  EXPECT_FALSE(chat.clicksPaused(16000));
  chat.saveAllUnanswered(20000);  // so does a click on "全部另存为" without its dialog
  EXPECT_TRUE(chat.clicksPaused(21000));
}

TEST(ChatSaveState, AGivenUpOfferIsKnownUntilItsChatNoLongerListsIt) {
  ChatSaveState chat;
  const OfferId second{"a.zip", 1};
  for (std::uint32_t t : {0u, 6000u, 12000u}) chat.record(second, E::NotTaken, t, t + 100);
  EXPECT_EQ(chat.stage(second), S::GivenUp);
  EXPECT_EQ(chat.stage(kA), S::Waiting);
  chat.listed({{"a.zip", 2}});
  EXPECT_EQ(chat.stage(second), S::GivenUp);
  chat.listed({{"a.zip", 1}});  // one of the two left: offered anew, it starts afresh
  EXPECT_EQ(chat.stage(second), S::Waiting);
}

// A give-up from before the task started again may stand for the offer, or
// for one its sender called back: the offer is tried again, marked.
TEST(ChatSaveState, AnEarlierGiveUpMarksTheOfferAndLetsItBeTriedAgain) {
  ChatSaveState chat;
  const OfferId first{"b.zip", 0};
  chat.givenUpEarlier(first);
  EXPECT_EQ(chat.stage(first), S::Waiting);
  EXPECT_TRUE(chat.givenUpBefore(first));
  EXPECT_FALSE(chat.givenUpBefore(kA));
  for (std::uint32_t t : {0u, 6000u, 12000u}) chat.record(first, E::NotTaken, t, t + 100);
  EXPECT_EQ(chat.stage(first), S::GivenUp);
  EXPECT_TRUE(chat.givenUpBefore(first));
}

TEST(ChatSaveState, AnUnansweredClickOfAnOfferNoLongerListedIsForgotten) {
  ChatSaveState chat;
  chat.record(kA, E::NoDialog, 0, 0);
  chat.listed({{"b.txt", 1}});
  EXPECT_FALSE(chat.inFlight(100));
}

}  // namespace
}  // namespace fetchora::engine
