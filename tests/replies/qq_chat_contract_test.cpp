// The reply and watcher code against the simulated QQ client's own chat
// windows, which follow the QQ window contract.
#include <gtest/gtest.h>

#include "platform/codes.h"
#include "platform/sim/qq_world.h"
#include "core/acc_item_search.h"
#include "replies/completion_cycle.h"
#include "replies/reply_messaging.h"
#include "reply_fixture.h"

namespace fetchora::replies::testing {
namespace {

class QqChatContractTest : public ReplyFixture {
 protected:
  QqChatContractTest() : world(desk()) {
    world.startClient("10001");
    chat = &world.openChat(setup("alice", "Alice"));
    sim::OfferSpec a;
    a.name = "a.txt";
    chat->offer(a);
  }
  static sim::ChatSpec setup(const std::string& id, const std::string& title) {
    sim::ChatSpec s;
    s.id = id;
    s.account = "10001";
    s.title = title;
    return s;
  }
  sim::QqWorld world;
  sim::QqChat* chat = nullptr;
};

TEST_F(QqChatContractTest, QqSendsTheTypedLinesWithTheSignature) {
  runProgram([&](core::Runtime& rt) { SendChatMsg(rt, chat->handle(), "你好\r\n第二行"); });
  EXPECT_EQ(chat->sent(), std::vector<std::string>{std::string("你好\r\n第二行\r\n") + kSignature});
  EXPECT_EQ(chat->inputText(), "");
}

// Disabled while the simulated chat window shows its "QQ空间" link before the
// file panel on the top level: the search ends a level at a link, so it
// cannot reach the offers of that tree.
TEST_F(QqChatContractTest, AnOfferIsListedButAFileCardOfTheHistoryIsNot) {
  bool offer = false, card = true, cancel = true;
  runProgram([&](core::Runtime& rt) {
    offer = HasAccItem(rt, chat->handle(), "a.txt");
    card = HasAccItem(rt, chat->handle(), "旧文件.doc");
    cancel = HasAccItem(rt, chat->handle(), "取消");
  });
  EXPECT_TRUE(offer);
  EXPECT_FALSE(card);
  EXPECT_FALSE(cancel);  // a pending offer shows "另存为", not "取消"
}

TEST_F(QqChatContractTest, TheAfterReceiveActionMinimisesOrClosesTheChat) {
  sim::QqChat& bob = world.openChat(setup("bob", "Bob"));
  sim::QqChat& carol = world.openChat(setup("carol", "Carol"));
  runProgram([&](core::Runtime& rt) {
    rt.GCF.Reply.iEnd = false;
    rt.GCF.OverFile = 1;
    FinishDoing(rt, rt.GCF, bob.handle());
    rt.GCF.OverFile = 2;
    FinishDoing(rt, rt.GCF, carol.handle());
    rt.os.clock().sleep(10);
  });
  EXPECT_EQ(bob.state(), "minimised");
  EXPECT_EQ(carol.state(), "closed");
}

// Closing a chat that still offers a file would drop the offer with it.
TEST_F(QqChatContractTest, AChatThatStillOffersAFileIsNeitherMinimisedNorClosed) {
  sim::QqChat& bob = world.openChat(setup("bob", "Bob"));
  bob.resume("b.zip");
  runProgram([&](core::Runtime& rt) {
    rt.GCF.Reply.iEnd = false;
    for (const std::int32_t overFile : {1, 2}) {
      rt.GCF.OverFile = overFile;
      FinishDoing(rt, rt.GCF, chat->handle());
      FinishDoing(rt, rt.GCF, bob.handle());
    }
    rt.os.clock().sleep(10);
  });
  EXPECT_EQ(chat->state(), "open");  // "另存为"
  EXPECT_EQ(bob.state(), "open");    // "继续接收"
}

// A modifier press that shows on the desktop late, or never: QQ sends
// either the whole message or nothing, never a part of it, and nothing is
// left in its box (a key too slow for the probe before typing keeps the
// message waiting).
struct LateKeyCase {
  const char* label;
  std::uint32_t key;
  std::uint32_t lagMs;
  bool never;
  bool sent;
};
void PrintTo(const LateKeyCase& c, std::ostream* os) {
  *os << c.label;
}

class LateKeyTest : public QqChatContractTest, public ::testing::WithParamInterface<LateKeyCase> {};

TEST_P(LateKeyTest, AMessageIsSentWholeOrNotAtAll) {
  const LateKeyCase& c = GetParam();
  desk().simInput().setKeyLag(c.key, c.lagMs, c.never);
  const std::string whole = std::string("第一行\r\n第二行\r\n") + kSignature;
  runProgram([&](core::Runtime& rt) { SendChatMsg(rt, chat->handle(), "第一行\r\n第二行"); });
  EXPECT_EQ(chat->sent(), c.sent ? std::vector<std::string>{whole} : std::vector<std::string>{});
  EXPECT_EQ(chat->inputText(), "");
  EXPECT_FALSE(desk().input().isKeyDown(platform::vk::kShift));
  EXPECT_FALSE(desk().input().isKeyDown(platform::vk::kMenu));
}

INSTANTIATE_TEST_SUITE_P(
    Lags, LateKeyTest,
    ::testing::Values(LateKeyCase{"ShiftAtOnce", platform::vk::kShift, 0, false, true},
                      LateKeyCase{"ShiftAfter30ms", platform::vk::kShift, 30, false, true},
                      LateKeyCase{"ShiftAfterTheFirstWait", platform::vk::kShift, 700, false, true},
                      LateKeyCase{"ShiftAfterEveryRetry", platform::vk::kShift, 2000, false, false},
                      LateKeyCase{"ShiftNever", platform::vk::kShift, 0, true, false},
                      LateKeyCase{"AltAfter300ms", platform::vk::kMenu, 300, false, true},
                      LateKeyCase{"AltNever", platform::vk::kMenu, 0, true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A modifier let go of by something else just as the chat reads it (after
// the program's last check): nothing is left behind in the box. A line
// break taken as "send" has split the message; its rest goes on its own.
struct LostKeyCase {
  const char* label;
  int shiftLostAtEnter;
  int altLostAtSend;
  std::vector<std::string> sent;
};
void PrintTo(const LostKeyCase& c, std::ostream* os) {
  *os << c.label;
}

class LostKeyTest : public QqChatContractTest, public ::testing::WithParamInterface<LostKeyCase> {};

TEST_P(LostKeyTest, NothingStaysInTheBox) {
  const LostKeyCase& c = GetParam();
  sim::ChatSpec s = setup("bob", "Bob");
  s.shiftLostAtEnter = c.shiftLostAtEnter;
  s.altLostAtSend = c.altLostAtSend;
  sim::QqChat& bob = world.openChat(s);
  runProgram([&](core::Runtime& rt) { SendChatMsg(rt, bob.handle(), "第一行\r\n第二行"); });
  EXPECT_EQ(bob.sent(), c.sent);
  EXPECT_EQ(bob.inputText(), "");
  EXPECT_FALSE(desk().input().isKeyDown(platform::vk::kShift));
  EXPECT_FALSE(desk().input().isKeyDown(platform::vk::kMenu));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LostKeyTest,
    ::testing::Values(
        LostKeyCase{"ShiftAtTheFirstLineBreak", 1, 0, {"第一行", std::string("第二行\r\n") + kSignature}},
        LostKeyCase{"ShiftAtTheSignaturesLineBreak", 2, 0, {"第一行\r\n第二行", kSignature}},
        LostKeyCase{"AltAtTheFirstSend", 0, 1, {std::string("第一行\r\n第二行\r\n") + kSignature}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(QqChatContractTest, AKeystrokeOfSomebodyElseInTheBoxStopsTheSend) {
  runProgram([&](core::Runtime& rt) {
    desk().kernel().after(
        60, [&] { desk().simWindows().sendMessage(chat->handle(), platform::wm::kImeChar, u'x', 0); });
    SendChatMsg(rt, chat->handle(), "你好");
  });
  EXPECT_TRUE(chat->sent().empty());
  EXPECT_EQ(chat->inputText(), std::string("你好\r\nx") + kSignature);
}

}  // namespace
}  // namespace fetchora::replies::testing
