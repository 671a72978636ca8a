// A busy QQ takes the program's clicks late, where its transfer list then
// stands: an earlier transfer may have ended meanwhile and moved the offers
// up. Every offer is still saved, and the chat is closed after receiving
// only once nothing in it waits to be saved.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/scenario_text.h"

namespace fetchora::simrun {
namespace {

using nlohmann::json;

struct BusyCase {
  std::uint32_t clickLagMs;
  std::uint32_t firstTransferMs;
};
void PrintTo(const BusyCase& c, std::ostream* os) {
  *os << "lag " << c.clickLagMs << " ms, first transfer " << c.firstTransferMs << " ms";
}

// A file, a folder and a file, offered before the task starts; finished
// messages on, chats closed after receiving, listening every 100 s. With a
// lag near QQ's 3 s dialog wait an offer may have to wait for such a scan;
// it must not be lost meanwhile.
json RunBusyChat(const BusyCase& c) {
  const std::string lag = std::to_string(c.clickLagMs);
  const std::string first = std::to_string(c.firstTransferMs);
  return RunScenarioText(R"({"until": 250000, "speed": 0,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
      "[SETTING]\r\nGlobalPath=D:\\R\\\r\nckEnd=1\r\nCkFinishFile=2\r\nEdtCkFileTime=7\r\n"},
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice",
       "rect": [100, 100, 900, 700], "click_lag": )" +
                         lag + R"(},
      {"at": 2000, "do": "chat.offer", "chat": "alice", "name": "quote.txt", "bytes": 1200, "transfer_ms": )" +
                         first + R"(},
      {"at": 2000, "do": "chat.offer", "chat": "alice", "name": "drafts", "kind": "folder", "bytes": 640,
       "transfer_ms": 1500},
      {"at": 2000, "do": "chat.offer", "chat": "alice", "name": "notes.zip", "bytes": 800, "transfer_ms": 3000},
      {"at": 3000, "do": "ui.click", "control": "BtnPlan"}
    ]})");
}

// The names the finished messages told (offers saved a scan apart are told
// apart), each message's count checked against its names.
std::multiset<std::string> ToldReceived(const json& sent) {
  const std::string head = "成功接收（";
  std::multiset<std::string> names;
  for (const auto& m : sent) {
    const std::string text = m;
    if (text.rfind(head, 0) != 0) continue;
    const int count = std::stoi(text.substr(head.size()));
    std::size_t at = text.find("\r\n") + 2;
    int listed = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2, ++listed)
      names.insert(text.substr(at, end - at));
    EXPECT_EQ(listed, count) << text;
  }
  return names;
}

class BusyClientTest : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyClientTest, EveryOfferIsSavedAndTheChatClosesOnlyAfterwards) {
  const json r = RunBusyChat(GetParam());
  ASSERT_TRUE(r["errors"].empty()) << r["errors"].dump();
  const json& chat = r["chats"]["alice"];
  std::set<std::string> received;
  for (const auto& f : chat["received"]) received.insert(f["name"].get<std::string>());
  EXPECT_EQ(received, (std::set<std::string>{"quote.txt", "drafts", "notes.zip"}));
  EXPECT_EQ(chat["state"], "closed");
  EXPECT_EQ(ToldReceived(chat["sent"]), (std::multiset<std::string>{"quote.txt", "drafts", "notes.zip"}))
      << chat["sent"].dump();
}

INSTANTIATE_TEST_SUITE_P(Lags, BusyClientTest,
                         ::testing::Values(BusyCase{0, 2500}, BusyCase{600, 1500}, BusyCase{1200, 2500},
                                           BusyCase{1500, 4000}, BusyCase{2000, 2500}, BusyCase{3000, 1500}));

}  // namespace
}  // namespace fetchora::simrun
