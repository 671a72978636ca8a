/*
 * Checks the messages that StartReply, FinishReply and SendChatMsg type into a simulated chat.
 * Each test opens a chat, runs the reply code inside runProgram with the settings found in rt.GCF,
 * and afterwards compares what the chat recorded as sent. A sent message ends with a line break
 * and the signature, which the tests add to the expected text through one helper. Some tests also
 * look at the input box and the modifier keys, because a message is typed and a broken send could
 * leave traces in either.
 */
#include "replies/reply_messaging.h"

#include <gtest/gtest.h>

#include "platform/codes.h"
#include "reply_fixture.h"

namespace fetchora::replies::testing {
namespace {

using core::TSaveFile;
using platform::vk::kMenu;
using platform::vk::kShift;

class ReplyMessagingTest : public ReplyFixture {
 protected:
  // State 0 stands for an offer not announced yet; the tests pass 1 for one announced before,
  // which StartReply leaves out. The blanks around the nickname show whether a message trims it.
  static TSaveFile offer(platform::Hwnd h, const std::string& name, int state) {
    TSaveFile f;
    f.txHwd = h;
    f.RevFile = name;
    f.Nick = " Alice ";
    f.State = state;
    return f;
  }
  static std::string signed_(const std::string& text) { return text + "\r\n" + kSignature; }
};

TEST_F(ReplyMessagingTest, StartMessageListsTheNewOffersOnePerLineAndIsSentOnce) {
  sim::QqChat& chat = openChat("Alice");
  runProgram([&](core::Runtime& rt) {
    StartReply(rt, {offer(chat.handle(), "a.txt", 0), offer(chat.handle(), "b.jpg", 0)});
  });
  ASSERT_EQ(chat.sent().size(), 1u);
  EXPECT_EQ(chat.sent()[0],
            signed_("您好，现在是Fetchora，请在文件名上标明规格要求\r\n如有接收失败或中断，请重新发送！\r\n"
                    "接收文件开始:a.txt\r\nb.jpg"));
  // Two breaks come from the template, one from between the two file names and one from before the
  // signature.
  EXPECT_EQ(chat.lineBreaks(), 4);
  EXPECT_EQ(chat.strayKeys(), 0);
  EXPECT_TRUE(chat.inputText().empty());
  EXPECT_FALSE(desk().input().isKeyDown(kMenu));
  EXPECT_FALSE(desk().input().isKeyDown(kShift));
}

TEST_F(ReplyMessagingTest, StartMessageLeavesOutOffersAnnouncedBefore) {
  sim::QqChat& chat = openChat("Alice");
  runProgram([&](core::Runtime& rt) {
    rt.GCF.Reply.StartMsg = "<昵称>:<文件名>";
    StartReply(rt, {offer(chat.handle(), "a.txt", 1), offer(chat.handle(), "b.jpg", 0),
                    offer(chat.handle(), "c", 1)});
    // Both offers carry state 1, so there is nothing new to list and no second message may follow.
    StartReply(rt, {offer(chat.handle(), "a.txt", 1), offer(chat.handle(), "c", 1)});
  });
  // The nickname is trimmed in the start message; the all-repeated batch sends nothing.
  EXPECT_EQ(chat.sent(), std::vector<std::string>{signed_("Alice:b.jpg")});
}

// The two switches turn the finished and the failed message on, each with a template of its own.
// An empty expected list means that nothing may be sent.
struct FinishCase {
  const char* label;
  bool iEnd;
  bool iFail;
  const char* endMsg;
  const char* failMsg;
  const char* succMsg;
  const char* failName;
  int succNum;
  std::vector<std::string> expected;  // without the signature line
};
void PrintTo(const FinishCase& c, std::ostream* os) {
  *os << c.label;
}

class FinishReplyTest : public ReplyMessagingTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishReplyTest, ComposesTheFinishedAndFailedMessages) {
  const FinishCase& c = GetParam();
  sim::QqChat& chat = openChat("Alice");
  runProgram([&](core::Runtime& rt) {
    rt.GCF.Reply = {"", c.endMsg, c.failMsg, true, c.iEnd, c.iFail};
    FinishReply(rt, chat.handle(), " Al ", c.succMsg, c.failName, c.succNum);
  });
  std::vector<std::string> expected;
  // The cases hold the bare text and get their signature here. A case without texts leaves the
  // list empty, so the comparison then demands silence.
  for (const std::string& text : c.expected) expected.push_back(signed_(text));
  EXPECT_EQ(chat.sent(), expected);
}

// The received names come with a CR LF before each one, and the finished message drops the first:
// three names after a template that ends in a line break leave no blank line. A list of blanks and
// line breaks alone counts as nothing received. The failed name is trimmed, so " a.txt " is sent
// as "a.txt", while the nickname keeps its blanks in both messages. The count is filled in only in
// the finished one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishReplyTest,
    ::testing::Values(
        FinishCase{"ThreeReceived",
                   true,
                   false,
                   kDefaultEndMsg,
                   kDefaultFailMsg,
                   "\r\na.txt\r\nb.jpg\r\nc.doc",
                   "",
                   3,
                   {"成功接收（3）文件(文件夹):\r\na.txt\r\nb.jpg\r\nc.doc"}},
        FinishCase{"NothingReceivedSendsNoFinished",
                   true,
                   true,
                   kDefaultEndMsg,
                   kDefaultFailMsg,
                   " \r\n ",
                   "",
                   0,
                   {}},
        FinishCase{"FailedSwitchOff", true, false, kDefaultEndMsg, kDefaultFailMsg, "", "a.txt", 0, {}},
        FinishCase{"FailedSwitchOn",
                   false,
                   true,
                   kDefaultEndMsg,
                   kDefaultFailMsg,
                   "",
                   " a.txt ",
                   0,
                   {"接收文件失败:\r\na.txt"}},
        FinishCase{"CountTokenStaysInTheFailedMessage",
                   false,
                   true,
                   "",
                   "<数量>:<文件名>/<昵称>",
                   "",
                   "a.txt",
                   0,
                   {"<数量>:a.txt/ Al "}},
        FinishCase{
            "NickUntrimmedInTheFinished", true, false, "<昵称>|<数量>", "", "\r\nx", "", 1, {" Al |1"}},
        FinishCase{"EmptyTemplateSendsNothing", true, true, "", "", "\r\nx", "y", 1, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ReplyMessagingTest, CountTokenStaysInTheStartMessage) {
  sim::QqChat& chat = openChat("Alice");
  runProgram([&](core::Runtime& rt) {
    rt.GCF.Reply.StartMsg = "共<数量>个:<文件名>";
    StartReply(rt, {offer(chat.handle(), "a.txt", 0)});
  });
  EXPECT_EQ(chat.sent(), std::vector<std::string>{signed_("共<数量>个:a.txt")});
}

TEST_F(ReplyMessagingTest, ALoneLineFeedOrCarriageReturnIsTypedAsACharacter) {
  sim::QqChat& chat = openChat("Alice");
  // The text ends in a lone CR on purpose: with the CR LF before the signature it gives CR CR LF,
  // which must still count as a single line break.
  runProgram([&](core::Runtime& rt) { SendChatMsg(rt, chat.handle(), "a\nb\rc\r"); });
  ASSERT_EQ(chat.sent().size(), 1u);
  EXPECT_EQ(chat.sent()[0], signed_("a\nb\rc\r"));
  EXPECT_EQ(chat.lineBreaks(), 1);  // only the CR LF before the signature
}

TEST_F(ReplyMessagingTest, TypesByUtf16CodeUnit) {
  sim::QqChat& chat = openChat("Alice");
  runProgram([&](core::Runtime& rt) {
    // An empty signature still gets its line break, hence the CR LF at the end of the expected
    // text.
    rt.GCF.User = "";
    SendChatMsg(rt, chat.handle(), "😀");
  });
  // Two surrogates, each its own WM_IME_CHAR, and the empty signature line.
  ASSERT_EQ(chat.sent().size(), 1u);
  EXPECT_EQ(chat.sent()[0], "😀\r\n");
}

TEST_F(ReplyMessagingTest, ReleasesModifiersHeldBeforeTyping) {
  sim::QqChat& chat = openChat("Alice");
  // Both keys are down before the program starts, as if a person held them. SendChatMsg has to let
  // go of them before it types and must not press them again at the end to restore them.
  desk().input().keyDown(kMenu);
  desk().input().keyDown(kShift);
  runProgram([&](core::Runtime& rt) { SendChatMsg(rt, chat.handle(), "hi"); });
  EXPECT_EQ(chat.sent(), std::vector<std::string>{signed_("hi")});
  EXPECT_FALSE(desk().input().isKeyDown(kMenu));
  EXPECT_FALSE(desk().input().isKeyDown(kShift));
}

TEST_F(ReplyMessagingTest, AChatWindowClosedBeforeOrWhileComposingGetsNothing) {
  sim::QqChat& before = openChat("Alice");
  sim::QqChat& during = openChat("Bob");
  before.close();
  runProgram([&](core::Runtime& rt) {
    SendChatMsg(rt, before.handle(), "late");
    // The close has to be scheduled before the send, which types within its own call. It fires
    // while the 38 characters are still going in, so fewer than ten may have arrived and no part
    // may be sent.
    desk().kernel().after(100, [&] { during.close(); });
    SendChatMsg(rt, during.handle(), "a long text that takes a while to type");
  });
  EXPECT_TRUE(before.inputText().empty());
  EXPECT_TRUE(before.sent().empty());
  EXPECT_TRUE(during.sent().empty());
  EXPECT_LT(during.inputText().size(), 10u);
}

}  // namespace
}  // namespace fetchora::replies::testing
