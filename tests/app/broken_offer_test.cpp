// One chat window whose first offer cannot be saved, followed by good ones:
// the good ones still arrive in time, and the broken one ends failed after
// its attempts, told to the contact (and to the user when its target
// cannot be made), and is not clicked again.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/chat_save_state.h"
#include "tests/support/report_log.h"
#include "tests/support/scenario_text.h"

namespace fetchora::simrun {
namespace {

using fetchora::testing::CountLinesWith;
using fetchora::testing::HasLine;
using nlohmann::json;

constexpr std::uint64_t kListenMs = 6000;  // the default listen interval

std::string SettingsSavingUnder(const std::string& base) {
  return R"("files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
      "[SETTING]\r\nGlobalPath=)" +
         base + R"(\r\nckFail=1\r\n"},)";
}

// Alice offers `first` (with `fault`, a "dialog" option or none), then
// good.txt and good2.txt; five simulated minutes.
json RunChat(const std::string& fault, const std::string& base = "D:\\\\Filexxx\\\\",
             const std::string& extraFiles = "") {
  // Left without its closing brace so that the dialog options can still be added. Offered 100 ms
  // before good.txt, it comes first in the chat.
  std::string first = R"({"at": 2500, "do": "chat.offer", "chat": "alice", "name": "broken.zip", "bytes": 100,
                          "transfer_ms": 1000)";
  if (!fault.empty()) first += R"(, "dialog": ")" + fault + R"(", "dialog_ms": 9000)";
  first += "}";
  std::string settings = SettingsSavingUnder(base);
  // The first brace opens the "files" object, so the extra entry and its comma go in front of
  // Setting.ini.
  if (!extraFiles.empty()) settings.insert(settings.find('{') + 1, extraFiles + ",");
  return RunScenarioText(R"({"until": 300000, "speed": 0,)" + settings + R"(
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 100, "do": "ui.open_log", "code": "8830417"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      )" + first + R"(,
      {"at": 2600, "do": "chat.offer", "chat": "alice", "name": "good.txt", "bytes": 200, "transfer_ms": 1000},
      {"at": 2700, "do": "chat.offer", "chat": "alice", "name": "good2.txt", "bytes": 300, "transfer_ms": 1000}
    ]})");
}

std::optional<std::uint64_t> ReceivedAt(const json& r, const std::string& name) {
  for (const auto& f : r["chats"]["alice"]["received"])
    if (f["name"] == name) return f["at"].get<std::uint64_t>();
  return std::nullopt;
}

// Gives the first row of that name, so a repeated record would show only in the row count.
json RowOf(const json& r, const std::string& name) {
  for (const auto& row : r["records"])
    if (row["Name"] == name) return row;
  return json();
}

// Clicks whose dialog did not come, before and after the offer was given up.
std::pair<int, int> NoDialogClicks(const json& lines, const std::string& name) {
  std::pair<int, int> clicks;
  bool givenUp = false;
  for (const auto& l : lines) {
    const std::string line = l;
    // Searching back from position 0 is a prefix test. The line that reports the failure switches
    // the counting from the first number to the second.
    if (line.rfind("  SaveFile:" + name + "||接收失败:", 0) == 0) givenUp = true;
    // This line carries no file name, so missing dialogs of the other offers are counted too.
    if (line == "  BrwHwd:0  lcwHwd:0") ++(givenUp ? clicks.second : clicks.first);
  }
  return clicks;
}

struct BrokenCase {
  const char* fault;
  bool endsFailed;  // else it arrives in the end
};

TEST(BrokenFirstOffer, TheOthersOfItsChatArriveAndItEndsAsItShould) {
  // The run without a fault gives the arrival times that the faulty runs are measured against.
  const json normal = RunChat("");
  const std::uint64_t normalGood = ReceivedAt(normal, "good.txt").value_or(0);
  const std::uint64_t normalGood2 = ReceivedAt(normal, "good2.txt").value_or(0);
  // 0 stands for no arrival, which would leave the limit for good.txt without a baseline.
  ASSERT_GT(normalGood, 0u);
  const BrokenCase cases[] = {
      {"none", true}, {"other_owner", true}, {"ignores_close", false}, {"late", false}};
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const json r = RunChat(c.fault);
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
    for (const auto& [name, at] : {std::pair{"good.txt", normalGood}, std::pair{"good2.txt", normalGood2}}) {
      const auto got = ReceivedAt(r, name);
      ASSERT_TRUE(got) << name;
      // Two listen intervals, 12000 ms, are the most a good file may lose to the broken one: with
      // a normal arrival at 9000 it has to be there by 21000.
      EXPECT_LE(*got, at + 2 * kListenMs) << name;
      EXPECT_EQ(RowOf(r, name)["Succed"], 1) << name;
    }
    const json broken = RowOf(r, "broken.zip");
    const auto& log = r["log"]["1"];
    if (c.endsFailed) {
      EXPECT_EQ(broken["State"], 1);
      // Succed is 2 for a failed offer and 1 for a received one.
      EXPECT_EQ(broken["Succed"], 2);
      EXPECT_EQ(CountLinesWith(log, "  SaveFile:broken.zip||接收失败:"), 1);
      const auto [before, after] = NoDialogClicks(log, "broken.zip");
      EXPECT_GE(before, engine::retry_bound::kAttempts);
      EXPECT_EQ(after, 0) << "given up, it is not clicked again";
      EXPECT_EQ(CountLinesWith(r["chats"]["alice"]["sent"], "接收文件失败:\r\nbroken.zip"), 1);
      // Three offers give three rows; a fourth would mean that an offer was recorded twice.
      EXPECT_EQ(r["records"].size(), 3u) << "given up, it is not recorded again";
    } else {
      EXPECT_TRUE(ReceivedAt(r, "broken.zip"));
      EXPECT_EQ(broken["Succed"], 1);
      // Searched without a file name, so a failure reported for any of the three offers would
      // count.
      EXPECT_EQ(CountLinesWith(log, "接收失败:"), 0);
    }
  }
}

struct FolderCase {
  const char* what;
  std::string base;        // the storage folder setting
  std::string files = {};  // files there before
};

TEST(UnusableStorageFolder, TheOfferEndsFailedWithItsMessageAndOneBalloon) {
  // The long folder has 244 characters; the date folder adds 11 and "Alice\" 6, which makes 261
  // and passes the usual Windows limit of 260. The last case puts a file at the very path that the
  // nickname folder needs.
  const FolderCase cases[] = {
      {"a missing drive", "Q:\\\\Filexxx\\\\"},
      {"a relative folder", "Filexxx\\\\"},
      {"an empty folder", ""},
      {"a folder too long for Windows", "D:\\\\" + std::string(240, 'x') + "\\\\"},
      {"a file where the nickname folder should be", "D:\\\\Filexxx\\\\",
       R"("D:\\Filexxx\\2015-11-20\\Alice": "not a folder")"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    // No dialog fault here, so the storage folder alone decides the outcome.
    const json r = RunChat("", c.base, c.files);
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
    for (const char* name : {"broken.zip", "good.txt", "good2.txt"}) {
      const json row = RowOf(r, name);
      EXPECT_EQ(row["State"], 1) << name;
      EXPECT_EQ(row["Succed"], 2) << name;
      // The name has to follow the heading directly, so each offer needs a message of its own.
      EXPECT_EQ(CountLinesWith(r["chats"]["alice"]["sent"], std::string("接收文件失败:\r\n") + name), 1)
          << name;
      // Each balloon that holds the quoted name and the failure text adds 1, the value of a true
      // comparison.
      int balloons = 0;
      for (const auto& b : r["balloons"])
        balloons +=
            b["text"].get<std::string>().find(std::string("“") + name + "”接收失败：") != std::string::npos;
      EXPECT_EQ(balloons, 1) << name << r["balloons"];
      EXPECT_FALSE(ReceivedAt(r, name)) << name;
    }
    EXPECT_EQ(CountLinesWith(r["log"]["1"], "SaveFile.Send_vkEnter"), 0) << "no unusable path is confirmed";
  }
}

}  // namespace
}  // namespace fetchora::simrun
