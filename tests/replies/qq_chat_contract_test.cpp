// The reply and watcher code against the simulated QQ client's own chat
// windows, which follow the QQ window contract.
#include <gtest/gtest.h>

#include "platform/sim/qq_world.h"
#include "replies/acc_item_search.h"
#include "replies/reply_messaging.h"
#include "replies/wath_file_cycle.h"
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
  runProgram([&](core::Runtime& rt) {
    rt.GCF.Reply.iEnd = false;
    rt.GCF.OverFile = 1;
    FinishDoing(rt, rt.GCF, chat->handle());
    rt.GCF.OverFile = 2;
    FinishDoing(rt, rt.GCF, bob.handle());
    rt.os.clock().sleep(10);
  });
  EXPECT_EQ(chat->state(), "minimised");
  EXPECT_EQ(bob.state(), "closed");
}

}  // namespace
}  // namespace fetchora::replies::testing
