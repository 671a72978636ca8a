/*
 * Checks the start, finish and failure texts that are built from a TReply and the offers or names
 * of a batch. Reply() hands the same three templates to the tests and turns all three on or off
 * together, so a false argument must give an empty text. Names that look like tokens must come out
 * unchanged.
 */
#include <gtest/gtest.h>

#include "core/naming_reply_text.h"

namespace fetchora::core {
namespace {

constexpr const char* kEnd = "成功接收（<数量>）文件(文件夹):\r\n<文件名>";
constexpr const char* kFail = "接收文件失败:\r\n<文件名>";
constexpr const char* kStart = "接收文件开始:<文件名>\r\n<昵称>";

TReply Reply(bool on) {
  TReply r;
  r.StartMsg = kStart;
  r.EndMsg = kEnd;
  r.FailMsg = kFail;
  r.iStart = r.iEnd = r.iFail = on;
  return r;
}

struct FinishedCase {
  bool on;
  const char* nick;
  // The list starts with a line break, yet the expected text has just one after the colon, because
  // the template brings its own. A list of blanks and line breaks alone gives no message, even
  // with the switch on.
  const char* names;
  int count;
  const char* expected;
};

class FinishedMessageTest : public ::testing::TestWithParam<FinishedCase> {};

TEST_P(FinishedMessageTest, TellsTheNamesAsTheyStand) {
  const FinishedCase& c = GetParam();
  EXPECT_EQ(FinishedMessageText(Reply(c.on), c.nick, c.names, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinishedMessageTest,
    ::testing::Values(
        FinishedCase{true, "Bob", "\r\na.txt\r\nb.txt", 2, "成功接收（2）文件(文件夹):\r\na.txt\r\nb.txt"},
        FinishedCase{true, "Bob", "\r\n<昵称>x.txt", 1, "成功接收（1）文件(文件夹):\r\n<昵称>x.txt"},
        FinishedCase{true, "Bob", "\r\n<数量>.txt", 1, "成功接收（1）文件(文件夹):\r\n<数量>.txt"},
        FinishedCase{false, "Bob", "\r\na.txt", 1, ""}, FinishedCase{true, "Bob", " \r\n", 0, ""}));

TEST(FailedMessage, TellsTheNameAsItStands) {
  EXPECT_EQ(FailedMessageText(Reply(true), "Bob", "<昵称>x.txt"), "接收文件失败:\r\n<昵称>x.txt");
  EXPECT_EQ(FailedMessageText(Reply(false), "Bob", "a.txt"), "");
}

TEST(StartMessage, ListsTheNewOffersAsTheyStand) {
  std::vector<TSaveFile> offers(3);
  offers[0].RevFile = "<昵称>x.txt";
  offers[0].Nick = " Bob ";
  offers[1].RevFile = "old.txt";
  // State 1 keeps this offer out of the list, so old.txt is missing from the expected text.
  offers[1].State = 1;
  offers[2].RevFile = "b.txt";
  EXPECT_EQ(StartMessageText(Reply(true), offers), "接收文件开始:<昵称>x.txt\r\nb.txt\r\nBob");
  // Now all three offers have State 1 and nothing is left to announce, so the text is empty
  // although the switch is on.
  offers[0].State = offers[2].State = 1;
  EXPECT_EQ(StartMessageText(Reply(true), offers), "");
}

}  // namespace
}  // namespace fetchora::core
