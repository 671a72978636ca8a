// Messages typed while keys do not reach the user's desktop: a locked
// workstation, a modifier that shows late or never, a modifier let go of
// just as QQ reads it. Each case runs with a chat whose input box the
// program can read and with one whose box it cannot (as QQ's own).
#include <gtest/gtest.h>

#include <functional>

#include "platform/codes.h"
#include "platform/sim/qq_world.h"
#include "replies/reply_messaging.h"
#include "reply_fixture.h"

namespace fetchora::replies::testing {
namespace {

using platform::vk::kMenu;
using platform::vk::kShift;

const std::string kText = "第一行\r\n第二行";
std::string Whole() {
  return kText + "\r\n" + kSignature;
}

struct KeysAwayCase {
  const char* label;
  // Set before the message is handed over.
  std::function<void(sim::SimDesktop&, sim::ChatSpec&)> before;
  // A world event `at` ms after the message was handed over.
  std::uint64_t at;
  std::function<void(sim::SimDesktop&)> then;
  // What the chat sent once the desktop had 20 s more after `at`.
  std::function<std::vector<std::string>()> sent;
  bool dropped;  // the diagnostics log tells of a dropped message
};
void PrintTo(const KeysAwayCase& c, std::ostream* os) {
  *os << c.label;
}

void Lock(sim::SimDesktop& d, sim::ChatSpec&) {
  d.simInput().lock();
}
void Unlock(sim::SimDesktop& d) {
  d.simInput().unlock();
}

class KeysAwayTest : public ReplyFixture,
                     public ::testing::WithParamInterface<std::tuple<KeysAwayCase, bool>> {};

TEST_P(KeysAwayTest, AMessageGoesWholeInOrderOrIsDroppedWholeAndNothingStaysInTheBox) {
  const auto& [c, readable] = GetParam();
  sim::ChatSpec setup = chatSpec("Alice");
  setup.boxReadable = readable;
  c.before(desk(), setup);
  sim::QqChat& chat = openChat(setup);
  std::string boxWhileAway = "?";
  runProgram([&](core::Runtime& rt) {
    const std::uint64_t start = now();
    desk().kernel().at(start + c.at, [&] { c.then(desk()); });
    SendChatMsg(rt, chat.handle(), kText);
    if (now() < start + c.at) boxWhileAway = chat.inputText();
    // The completion watcher's cycles.
    while (now() < start + c.at + 20'000) {
      rt.os.clock().sleep(1000);
      SendWaitingReplies(rt);
    }
  });
  EXPECT_EQ(chat.sent(), c.sent());
  EXPECT_EQ(chat.inputText(), "");
  if (c.at > 2'000) {
    EXPECT_TRUE(boxWhileAway == "" || boxWhileAway == "第一行") << boxWhileAway;
  }
  bool dropped = false;
  for (const std::string& line : panes.channel(1))
    dropped = dropped || line.find("dropped") != std::string::npos;
  EXPECT_EQ(dropped, c.dropped);
  EXPECT_FALSE(desk().input().isKeyDown(kShift));
  EXPECT_FALSE(desk().input().isKeyDown(kMenu));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysAwayTest,
    ::testing::Combine(
        ::testing::Values(
            KeysAwayCase{"LockedUntilWithinTheBound", Lock, 60'000, Unlock,
                         [] { return std::vector<std::string>{Whole()}; }, false},
            KeysAwayCase{"LockedPastTheBound", Lock, kReplyWaitLimitMs + 5'000, Unlock,
                         [] { return std::vector<std::string>{}; }, true},
            // Locked while the first line is typed: that line stays in the box
            // until keys work, then goes; the rest follows on its own.
            KeysAwayCase{"LockedMidway",
                         [](sim::SimDesktop& d, sim::ChatSpec&) {
                           d.kernel().after(20, [&d] { d.simInput().lock(); });
                         },
                         30'000, Unlock,
                         [] {
                           return std::vector<std::string>{"第一行", std::string("第二行\r\n") + kSignature};
                         },
                         false},
            KeysAwayCase{"LockedMidwayPastTheBound",
                         [](sim::SimDesktop& d, sim::ChatSpec&) {
                           d.kernel().after(20, [&d] { d.simInput().lock(); });
                         },
                         kReplyWaitLimitMs + 5'000, Unlock,
                         [] {
                           return std::vector<std::string>{"第一行", std::string("第二行\r\n") + kSignature};
                         },
                         false},
            KeysAwayCase{"ShiftLagging1600ms",
                         [](sim::SimDesktop& d, sim::ChatSpec&) { d.simInput().setKeyLag(kShift, 1600); },
                         30'000, [](sim::SimDesktop& d) { d.simInput().setKeyLag(kShift, 0); },
                         [] { return std::vector<std::string>{Whole()}; }, false},
            KeysAwayCase{"ShiftNeverPastTheBound",
                         [](sim::SimDesktop& d, sim::ChatSpec&) { d.simInput().setKeyLag(kShift, 0, true); },
                         kReplyWaitLimitMs + 5'000,
                         [](sim::SimDesktop& d) { d.simInput().setKeyLag(kShift, 0); },
                         [] { return std::vector<std::string>{}; }, true},
            KeysAwayCase{"AltNever",
                         [](sim::SimDesktop& d, sim::ChatSpec&) { d.simInput().setKeyLag(kMenu, 0, true); },
                         30'000, [](sim::SimDesktop& d) { d.simInput().setKeyLag(kMenu, 0); },
                         [] { return std::vector<std::string>{Whole()}; }, false},
            KeysAwayCase{"ShiftLostAtTheFirstLineBreak",
                         [](sim::SimDesktop&, sim::ChatSpec& s) { s.shiftLostAtEnter = 1; }, 0,
                         [](sim::SimDesktop&) {},
                         [] {
                           return std::vector<std::string>{"第一行", std::string("第二行\r\n") + kSignature};
                         },
                         false},
            KeysAwayCase{"AltLostAtTheFirstSend",
                         [](sim::SimDesktop&, sim::ChatSpec& s) { s.altLostAtSend = 1; }, 0,
                         [](sim::SimDesktop&) {}, [] { return std::vector<std::string>{Whole()}; }, false}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) +
             (std::get<1>(info.param) ? "Readable" : "Unreadable");
    });

// Messages that wait keep their order per chat, and one handed over after
// the keys came back goes behind them; another chat's do not mix in.
class WaitingOrderTest : public ReplyFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(WaitingOrderTest, WaitingMessagesKeepTheirOrderPerChat) {
  const bool readable = GetParam();
  {
    sim::ChatSpec a = chatSpec("Alice");
    a.boxReadable = readable;
    sim::QqChat& alice = openChat(a);
    sim::QqChat& bob = openChat(chatSpec("Bob"));
    runProgram([&](core::Runtime& rt) {
      desk().simInput().lock();
      SendChatMsg(rt, alice.handle(), "一");
      SendChatMsg(rt, bob.handle(), "乙");
      SendChatMsg(rt, alice.handle(), "二");
      rt.os.clock().sleep(10'000);
      desk().simInput().unlock();
      SendChatMsg(rt, alice.handle(), "三");
      rt.os.clock().sleep(1'000);
      SendWaitingReplies(rt);
    });
    const std::string sig = std::string("\r\n") + kSignature;
    EXPECT_EQ(alice.sent(), (std::vector<std::string>{"一" + sig, "二" + sig, "三" + sig})) << readable;
    EXPECT_EQ(bob.sent(), (std::vector<std::string>{"乙" + sig})) << readable;
  }
}

INSTANTIATE_TEST_SUITE_P(Box, WaitingOrderTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Readable" : "Unreadable");
});

}  // namespace
}  // namespace fetchora::replies::testing
