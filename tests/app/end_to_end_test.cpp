// Whole runs of the program on the simulated desktop, checked from the
// report as an outside observer would.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "core/text.h"
#include "engine/chat_save_state.h"
#include "engine/save_dialogs.h"
#include "tests/support/report_log.h"
#include "tests/support/scenario_text.h"

namespace fetchora::simrun {
namespace {

using fetchora::testing::CountLinesWith;
using fetchora::testing::HasLine;
using nlohmann::json;

class EndToEnd : public ::testing::Test {
 protected:
  json run(const std::string& text) { return RunScenarioText(text); }
};

// The settings of a first start, with the files landing under D:\Filexxx\.
const char* kFirstStartSettings =
    R"("files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
        "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckEnd=1\r\nckFail=1\r\n"},)";

TEST_F(EndToEnd, AChatWindowOpeningDuringATaskReachesIntakeAndItsFileArrives) {
  const json r = run(std::string(R"({"until": 20000,)") + kFirstStartSettings + R"(
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 100, "do": "ui.open_log", "code": "8830417"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 2000}
    ]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_TRUE(HasLine(r["log"]["3"], "AppMsg:CHeckFile:Alice")) << r["log"]["3"];
  // The hook library reported the new window before the listen timer's
  // next pass looked at it.
  std::size_t hooked = 0, listened = 0;
  for (std::size_t i = r["log"]["3"].size(); i-- > 0;) {
    if (r["log"]["3"][i] == "AppMsg:CHeckFile:Alice") hooked = i;
    if (r["log"]["3"][i].get<std::string>().rfind("Listen:Alice", 0) == 0) listened = i;
  }
  EXPECT_LT(hooked, listened);
  EXPECT_TRUE(HasLine(r["log"]["3"], "开始任务"));
  ASSERT_EQ(r["records"].size(), 1u);
  EXPECT_EQ(r["records"][0]["File"], "D:\\Filexxx\\2015-11-20\\Alice\\a.txt");
  EXPECT_EQ(r["records"][0]["State"], 1);
  EXPECT_EQ(r["records"][0]["Succed"], 1);
  EXPECT_EQ(r["ui"]["RevNum"], "1");
  EXPECT_EQ(r["program"]["task_running"], true);
}

TEST_F(EndToEnd, TheReportTellsWhatBecameOfEachOfferAndTheProgramsBounds) {
  // A tall list: nine items show; the tenth waits below until one leaves.
  std::string steps;
  for (int i = 0; i < 10; ++i)
    steps += R"(,{"at": 2500, "do": "chat.offer", "chat": "alice", "name": "f)" + std::to_string(i) +
             R"(.txt", "transfer_ms": 4000})";
  const json r = run(std::string(R"({"until": 60000,)") + kFirstStartSettings + R"(
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2000, "do": "chat.open", "chat": "bob", "account": "10001", "title": "Bob", "rect": [200, 150, 1000, 750]},
      {"at": 2100, "do": "chat.offer", "chat": "bob", "name": "b.txt", "result": "fail"},
      {"at": 2200, "do": "qq.popup", "account": "10001", "chat": "bob", "name": "b.txt"})" +
                     steps + "]}");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  const json& bob = r["chats"]["bob"]["offers"];
  ASSERT_EQ(bob.size(), 1u);
  EXPECT_EQ(bob[0]["step"], 4);
  EXPECT_EQ(bob[0]["outcome"], "failed");
  const json& alice = r["chats"]["alice"]["offers"];
  ASSERT_EQ(alice.size(), 10u);
  EXPECT_EQ(alice[0]["step"], 6);
  EXPECT_EQ(alice[0]["shown_at"], 2500);
  EXPECT_TRUE(alice[9]["shown_at"].is_null() || alice[9]["shown_at"].get<std::uint64_t>() > 2500) << alice[9];
  for (const json& o : alice) EXPECT_EQ(o["outcome"], "received") << o;
  EXPECT_EQ(r["bounds"]["attempts"], engine::retry_bound::kAttempts);
  EXPECT_EQ(r["bounds"]["late_dialog_hold_ms"], engine::retry_bound::kLateDialogMs);
  EXPECT_EQ(r["bounds"]["dialog_wait_ms"], engine::dialog_timing::kFindLimit);
  EXPECT_EQ(r["bounds"]["listen_seconds"], json::parse("[3, 5, 6, 8, 10, 30, 60, 100]"));
}

TEST_F(EndToEnd, OneFileArrivesAndOneFailsWithTheirMessages) {
  const json r = run(std::string(R"({"until": 30000,)") + kFirstStartSettings + R"(
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2100, "do": "chat.open", "chat": "bob", "account": "10001", "title": "Bob", "rect": [200, 150, 1000, 750]},
      {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 2000},
      {"at": 2600, "do": "chat.offer", "chat": "bob", "name": "b.txt", "bytes": 900, "transfer_ms": 2000, "result": "fail"}
    ]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  ASSERT_EQ(r["records"].size(), 2u) << r["records"];
  std::map<std::string, json> byName;
  for (const auto& row : r["records"]) byName[row["Name"]] = row;
  EXPECT_EQ(byName["a.txt"]["State"], 1);
  EXPECT_EQ(byName["a.txt"]["Succed"], 1);
  EXPECT_EQ(byName["b.txt"]["State"], 1);
  EXPECT_EQ(byName["b.txt"]["Succed"], 2);
  EXPECT_EQ(r["ui"]["RevNum"], "1");
  // Alice: the start message, then the finished one; Bob: start and failed.
  const auto& alice = r["chats"]["alice"]["sent"];
  const auto& bob = r["chats"]["bob"]["sent"];
  ASSERT_EQ(alice.size(), 2u) << alice;
  ASSERT_EQ(bob.size(), 2u) << bob;
  EXPECT_NE(alice[1].get<std::string>().find("a.txt"), std::string::npos);
  EXPECT_NE(bob[1].get<std::string>().find("b.txt"), std::string::npos);
  bool fileOnDisk = false;
  for (const auto& f : r["files"]) fileOnDisk |= f["path"] == "D:\\Filexxx\\2015-11-20\\Alice\\a.txt";
  EXPECT_TRUE(fileOnDisk);
  for (const auto& f : r["files"]) EXPECT_EQ(f["path"].get<std::string>().find("b.txt"), std::string::npos);
}

// The design's typing time of a message up to the S of its Alt+S: 15 ms a
// code unit, 45 a line break, 400 before the shortcut, 20 from Alt to S.
std::int64_t TypingUpToSend(const std::string& text) {
  const std::u16string units = core::Utf8ToUtf16(text);
  std::int64_t ms = 400 + 20;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool lineBreak = units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n';
    ms += lineBreak ? 45 : 15;
    if (lineBreak) ++i;
  }
  return ms;
}

// One offer in one open chat waits only for what the design sets: the
// chat's hand-off at its opening holds the offer's own report back, and the
// first listen pass more than an interval (6 s) later, at 8000, scans it;
// then the start message, the rest of Alt+S and 100 ms, the dialog's look
// 300 ms after the click, 200 before the path is set, 100 between sending
// and posting it, QQ's transfer; the watcher decides at its next cycle, at
// most a second later. (bench/offer_latency_bench shows each stage.)
TEST_F(EndToEnd, OneOffersLifeTakesTheDesignsWaitsAndNoMore) {
  const std::string steps = std::string(kFirstStartSettings) + R"(
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 1000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 1500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 2000}
    ]})";
  const json r = run(R"({"until": 20000,)" + steps);
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  const json& alice = r["chats"]["alice"];
  ASSERT_EQ(alice["received"].size(), 1u) << alice;
  ASSERT_GE(alice["sent"].size(), 1u) << alice;
  const std::int64_t clicked = 8000 + TypingUpToSend(alice["sent"][0]) + 50 + 100;
  const std::int64_t confirmed = clicked + 300 + 200 + 100;
  // QQ takes the posted Enter within a millisecond or two.
  const std::int64_t ended = alice["received"][0]["at"];
  EXPECT_GE(ended, confirmed + 2000);
  EXPECT_LE(ended, confirmed + 2000 + 2);
  const json decided = run(R"({"until": )" + std::to_string(ended + 1000) + "," + steps);
  ASSERT_EQ(decided["records"].size(), 1u);
  EXPECT_EQ(decided["records"][0]["Succed"], 1);
}

TEST_F(EndToEnd, AnInterleavingSeedGivesTheSameReportEveryRunAndSeedZeroTheFixedOrder) {
  auto scenario = [](const std::string& seedField) {
    return std::string(R"({"until": 20000,)") + seedField + kFirstStartSettings + R"(
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 100, "do": "ui.open_log", "code": "8830417"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2000, "do": "chat.open", "chat": "bob", "account": "10001", "title": "Bob", "rect": [200, 150, 1000, 750]},
      {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 2000},
      {"at": 2500, "do": "chat.offer", "chat": "bob", "name": "b.txt", "bytes": 900, "transfer_ms": 1500}
    ]})";
  };
  const json fixed = RunScenarioText(scenario(""));
  EXPECT_EQ(fixed["interleave_seed"], 0);
  EXPECT_EQ(RunScenarioText(scenario(R"("interleave_seed": 0,)")), fixed);
  // The command line's seed wins over the scenario's.
  const json seeded = RunScenarioText(scenario(R"("interleave_seed": 7,)"));
  EXPECT_EQ(seeded["interleave_seed"], 7);
  EXPECT_EQ(RunScenarioText(scenario(R"("interleave_seed": 3,)"), 7), seeded);
  // Whatever the order, the program does the same.
  EXPECT_TRUE(seeded["errors"].empty()) << seeded["errors"];
  // (only when each file arrived and when each click went may differ by the
  // delays of the seed)
  auto withoutArrivalTimes = [](json chats) {
    for (auto& [id, chat] : chats.items()) {
      for (auto& file : chat["received"]) file.erase("at");
      for (auto& offer : chat["offers"]) offer.erase("ended_at");
      for (auto& click : chat["clicks"]) {
        click.erase("posted_at");
        click.erase("taken_at");
      }
    }
    return chats;
  };
  EXPECT_EQ(withoutArrivalTimes(seeded["chats"]), withoutArrivalTimes(fixed["chats"]));
  EXPECT_EQ(seeded["records"].size(), 2u);
}

// Alice offers a.txt and Bob five pictures at once, with a task started.
std::string OneOfferAndAFiveFileBatch() {
  std::string steps = R"(
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2100, "do": "chat.open", "chat": "bob", "account": "10001", "title": "Bob", "rect": [200, 150, 1000, 750]},
      {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 100, "transfer_ms": 3000})";
  for (int i = 1; i <= 5; ++i)
    steps += R"(,
      {"at": 2600, "do": "chat.offer", "chat": "bob", "name": "b)" +
             std::to_string(i) + R"(.jpg", "bytes": 100, "transfer_ms": 3000})";
  return steps;
}

TEST_F(EndToEnd, OneOfferAndAFiveFileBatchLandAtTheirTemplatedPaths) {
  const std::string steps = OneOfferAndAFiveFileBatch();
  const json r = run(std::string(R"({"until": 30000,)") + kFirstStartSettings +
                     R"("qq": [{"account": "10001"}], "steps": [)" + steps + "]}");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  std::set<std::string> files;
  for (const auto& f : r["files"]) files.insert(f["path"]);
  EXPECT_TRUE(files.count("D:\\Filexxx\\2015-11-20\\Alice\\a.txt"));
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(files.count("D:\\Filexxx\\2015-11-20\\Bob\\b" + std::to_string(i) + ".jpg")) << i;
  ASSERT_EQ(r["records"].size(), 6u);
  for (const auto& row : r["records"]) {
    EXPECT_EQ(row["Succed"], 1) << row;
    EXPECT_EQ(row["File"].get<std::string>(),
              row["Path"].get<std::string>() + "\\" + row["Name"].get<std::string>());
  }
  // One start message per chat, listing its offers.
  ASSERT_GE(r["chats"]["bob"]["sent"].size(), 1u);
  const std::string bobStart = r["chats"]["bob"]["sent"][0];
  for (int i = 1; i <= 5; ++i) EXPECT_NE(bobStart.find("b" + std::to_string(i) + ".jpg"), std::string::npos);
  EXPECT_EQ(r["ui"]["RevNum"], "6");
}

TEST_F(EndToEnd, ASecondStartBringsTheFirstToTheFrontAndEnds) {
  const json r = run(R"({"until": 5000,
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.minimize"},
      {"at": 2000, "do": "launch"}
    ]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_EQ(r["program"]["instances"], 1);
  EXPECT_EQ(r["ui"]["window"], "visible");
}

// The record database across a restart: received, closed, then held by
// another program while the program starts again.
struct HeldRestart {
  const char* label;
  int heldMs;
};

class HeldAtRestart : public EndToEnd, public ::testing::WithParamInterface<HeldRestart> {};

TEST_P(HeldAtRestart, KeepsEveryRecord) {
  const int held = GetParam().heldMs;
  const json r =
      run(std::string(R"({"until": )") + std::to_string(34000 + held + 8000) + "," + kFirstStartSettings + R"(
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 2000},
      {"at": 30000, "do": "ui.tray", "item": "退出"},
      {"at": 32000, "do": "db.lock", "ms": )" +
          std::to_string(held) + R"(},
      {"at": 32100, "do": "launch"}
    ]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  ASSERT_EQ(r["records"].size(), 1u) << r["records"];
  EXPECT_EQ(r["records"][0]["Name"], "a.txt");
  // The program runs on either way: held longer than the start waits, the
  // user is told and the database opens once it is free.
  EXPECT_EQ(r["program"]["instances"], 1);
  bool errorBox = false;
  for (const auto& b : r["message_boxes"])
    errorBox |= b["text"].get<std::string>().rfind("数据操作失败", 0) == 0;
  EXPECT_FALSE(errorBox) << r["message_boxes"];
  int told = 0;
  for (const auto& b : r["balloons"])
    told += b["text"].get<std::string>().find("正被其他程序使用") != std::string::npos;
  EXPECT_EQ(told, 1) << r["balloons"];
  EXPECT_FALSE(r["data_files"].contains("mvData.dll.bak")) << r["data_files"];
}

INSTANTIATE_TEST_SUITE_P(Database, HeldAtRestart,
                         ::testing::Values(HeldRestart{"TwelveSeconds", 12000},
                                           HeldRestart{"LongerThanTheStartWaits", 60000}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EndToEnd, ADatabaseOfRandomBytesIsMovedAsideAndTheStartSaysSo) {
  const json r = run(R"({"until": 5000,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\mvData.dll": "random bytes, no database of ours at all"},
    "steps": [{"at": 0, "do": "launch"}]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_EQ(r["program"]["running"], true);
  EXPECT_TRUE(r["records"].empty());
  EXPECT_EQ(r["data_files"]["mvData.dll.bak"], "random bytes, no database of ours at all") << r["data_files"];
  bool told = false;
  for (const auto& b : r["balloons"])
    told |= b["text"].get<std::string>().find("mvData.dll.bak") != std::string::npos;
  EXPECT_TRUE(told) << r["balloons"];
}

// Setting.ini held open by another program at start: the first close cannot
// save and says so; the one after the file is free keeps every key.
TEST_F(EndToEnd, ASettingsFileHeldAtStartIsNotOverwritten) {
  const json r = run(R"({"until": 22000,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
        "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckEnd=1\r\nForeign=keep\r\n"},
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "steps": [
      {"at": 0, "do": "file.lock", "path": "Setting.ini", "ms": 15000},
      {"at": 10, "do": "launch"},
      {"at": 12000, "do": "ui.tray", "item": "退出"},
      {"at": 18000, "do": "ui.tray", "item": "退出"}
    ]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_EQ(r["program"]["running"], false);
  bool refused = false;
  for (const auto& b : r["message_boxes"])
    refused |= b["text"].get<std::string>().find("Setting.ini") != std::string::npos;
  EXPECT_TRUE(refused) << r["message_boxes"];
  const std::string ini = r["data_files"]["Setting.ini"];
  EXPECT_NE(ini.find("GlobalPath=D:\\Filexxx\\\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ckEnd=1\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Foreign=keep\r\n"), std::string::npos) << ini;
}

// A base folder stored without its backslash and a blank folder style: the
// single offer and the five-file batch both land inside the folder, and
// every record names a file that is there.
TEST_F(EndToEnd, ABaseFolderWithoutItsBackslashTakesBothKindsOfSave) {
  const std::string steps = OneOfferAndAFiveFileBatch();
  const json r = run(std::string(R"({"until": 30000,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
        "[SETTING]\r\nGlobalPath=D:\\Filexxx\r\nGlobalStyle=\r\nckEnd=1\r\nckFail=1\r\n"},
    "qq": [{"account": "10001"}], "steps": [)") +
                     steps + "]}");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  std::set<std::string> files;
  for (const auto& f : r["files"]) files.insert(f["path"]);
  EXPECT_TRUE(files.count("D:\\Filexxx\\a.txt")) << r["files"];
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(files.count("D:\\Filexxx\\b" + std::to_string(i) + ".jpg")) << i;
  ASSERT_EQ(r["records"].size(), 6u);
  for (const auto& row : r["records"]) {
    EXPECT_EQ(row["Succed"], 1) << row;
    EXPECT_TRUE(files.count(row["File"].get<std::string>())) << row;
  }
  for (const auto& sent : r["chats"]["bob"]["sent"])
    EXPECT_EQ(sent.get<std::string>().find("接收文件失败"), std::string::npos) << sent;
}

// Setting.ini held at logon for a moment: the start waits for it and the
// session runs on the user's settings (auto-start included). Held longer
// than the start waits: the user is told once, and nothing starts on
// built-in values.
TEST_F(EndToEnd, ASettingsFileHeldForAMomentAtStartIsWaitedFor) {
  struct Case {
    int heldMs;
    bool read;
  };
  for (const Case c : {Case{3000, true}, Case{60000, false}}) {
    const json r = run(R"({"until": 20000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini": "[SETTING]\r\nckAutoStart=1\r\n"},
      "steps": [
        {"at": 0, "do": "file.lock", "path": "Setting.ini", "ms": )" +
                       std::to_string(c.heldMs) + R"(},
        {"at": 10, "do": "launch"}
      ]})");
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
    EXPECT_EQ(r["program"]["task_running"], c.read) << c.heldMs;
    int told = 0;
    for (const auto& b : r["balloons"])
      told += b["text"].get<std::string>().find("Setting.ini") != std::string::npos;
    EXPECT_EQ(told, c.read ? 0 : 1) << r["balloons"];
  }
}

// An editor file held at start: the built-in text stands in. The user's
// later edit is written once the file can be read again; an unchanged
// editor leaves the file's own text; a file still held fails the save with
// the usual box and stays as it was.
TEST_F(EndToEnd, AnEditorFileHeldAtStartKeepsTheUsersTextAndTheirEdit) {
  struct Case {
    const char* label;
    int heldMs;
    bool edit;
    const char* after;
    bool refused;
  };
  const Case cases[] = {
      {"edited after the hold", 5000, true, "新的开始消息", false},
      {"unchanged after the hold", 5000, false, "我的开始消息", false},
      {"edited, still held at the close", 60000, true, "我的开始消息", true},
  };
  for (const Case& c : cases) {
    const std::string edit =
        c.edit ? R"({"at": 7000, "do": "ui.set", "control": "EdtSatrtMsg", "value": "新的开始消息"},)" : "";
    const json r = run(R"({"until": )" + std::to_string(std::max(14000, c.heldMs + 2000)) + R"(,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\EdtSatrtMsg.dat": "我的开始消息"},
      "answers": [{"contains": "确定要关闭软件", "answer": "no"}],
      "steps": [
        {"at": 0, "do": "file.lock", "path": "EdtSatrtMsg.dat", "ms": )" +
                       std::to_string(c.heldMs) + R"(},
        {"at": 10, "do": "launch"},
        )" + edit + R"(
        {"at": 10000, "do": "ui.close"}
      ]})");
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
    bool refused = false;
    for (const auto& b : r["message_boxes"])
      refused |= b["text"].get<std::string>().find("EdtSatrtMsg.dat") != std::string::npos;
    EXPECT_EQ(refused, c.refused) << c.label << r["message_boxes"];
    EXPECT_EQ(r["data_files"]["EdtSatrtMsg.dat"], c.after) << c.label;
  }
}

// The end of the Windows session while Setting.ini cannot be written: the
// session ends all the same, nothing waits for an answer about the file,
// the file stays as it was and the diagnostics log says why. The close box
// in the same state refuses in Chinese and the program keeps running.
TEST_F(EndToEnd, AFailedSettingsSaveNeverHoldsUpTheEndOfTheSession) {
  for (const bool sessionEnd : {true, false}) {
    const json r = run(std::string(R"({"until": 8000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini": "[SETTING]\r\nckEnd=1\r\n"},
      "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
      "steps": [
        {"at": 0, "do": "launch"},
        {"at": 100, "do": "ui.open_log", "code": "8830417"},
        {"at": 500, "do": "ui.set", "control": "ckFail", "value": true},
        {"at": 1000, "do": "file.lock", "path": "Setting.ini", "ms": 60000},
        {"at": 2000, "do": ")") +
                       (sessionEnd ? "session.end" : "ui.close") + R"("}
      ]})");
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
    EXPECT_EQ(r["program"]["running"], !sessionEnd);
    std::vector<std::string> saveBoxes;
    for (const auto& b : r["message_boxes"])
      if (b["text"].get<std::string>().find("Setting.ini") != std::string::npos)
        saveBoxes.push_back(b["text"]);
    if (sessionEnd) {
      EXPECT_TRUE(saveBoxes.empty()) << r["message_boxes"];
      EXPECT_EQ(CountLinesWith(r["log"]["3"], "SetGetConfig:无法保存设置文件"), 1) << r["log"]["3"];
    } else {
      ASSERT_EQ(saveBoxes.size(), 1u) << r["message_boxes"];
      EXPECT_EQ(saveBoxes[0].rfind("无法保存设置文件“", 0), 0u) << saveBoxes[0];
      EXPECT_NE(saveBoxes[0].find("文件正被其他程序使用"), std::string::npos) << saveBoxes[0];
    }
  }
}

// A Setting.ini with a line that is no text and every backup name taken:
// the program still closes, says once that the file stays as it was, and
// leaves it so.
TEST_F(EndToEnd, NoFreeBackupNameNeverKeepsTheProgramFromClosing) {
  json scenario = json::parse(R"({"until": 8000,
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "steps": [{"at": 0, "do": "launch"}, {"at": 2000, "do": "ui.tray", "item": "退出"}]})");
  const std::string ini = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini";
  static constexpr char kOdd[] = "[SETTING]\r\nckEnd=1\r\nOdd=\0\r\n";
  const std::string odd(kOdd, sizeof kOdd - 1);
  scenario["files"][ini] = odd;
  for (int n = 1; n <= 999; ++n)
    scenario["files"][n == 1 ? ini + ".bak" : ini + "." + std::to_string(n) + ".bak"] = "other";
  const json r = run(scenario.dump());
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_EQ(r["program"]["running"], false);
  int told = 0;
  for (const auto& b : r["balloons"])
    told += b["text"].get<std::string>().find("保持原样") != std::string::npos;
  EXPECT_EQ(told, 1) << r["balloons"];
  EXPECT_EQ(r["data_files"]["Setting.ini"], odd);
}

// A Korean storage folder on a Chinese system: it is saved as it is, and
// after a restart the files still land in it.
TEST_F(EndToEnd, AStorageFolderBeyondTheAnsiCodePageSurvivesARestart) {
  const json r = run(R"({"until": 30000,
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 500, "do": "ui.set", "control": "GlobalPath", "value": "D:\\한국\\"},
      {"at": 1000, "do": "ui.tray", "item": "退出"},
      {"at": 3000, "do": "launch"},
      {"at": 4000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 5000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 5500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 100, "transfer_ms": 2000}
    ]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  std::set<std::string> files;
  for (const auto& f : r["files"]) files.insert(f["path"]);
  EXPECT_TRUE(files.count("D:\\한국\\2015-11-20\\Alice\\a.txt")) << r["files"];
  ASSERT_EQ(r["records"].size(), 1u);
  EXPECT_EQ(r["records"][0]["Succed"], 1);
}

// Auto-start with the database held for longer than the start waits: the
// window is there at once, the task starts once the database opens.
TEST_F(EndToEnd, AutoStartWaitsForADatabaseHeldAtStart) {
  const json r = run(R"({"until": 70000,
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 500, "do": "ui.set", "control": "ckAutoStart", "value": true},
      {"at": 1000, "do": "ui.tray", "item": "退出"},
      {"at": 2000, "do": "db.lock", "ms": 45000},
      {"at": 2100, "do": "launch"}
    ]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_EQ(r["program"]["instances"], 1);
  std::int64_t toldAt = -1, startedAt = -1;
  for (const auto& b : r["balloons"]) {
    const std::string text = b["text"];
    if (text.find("正被其他程序使用") != std::string::npos && toldAt < 0) toldAt = b["at"];
    if (text == "开始QQ自动文件接收....." && b["at"].get<std::int64_t>() > 2100) startedAt = b["at"];
  }
  EXPECT_GT(toldAt, 2100);
  EXPECT_LT(toldAt, 2100 + 10000) << "the start waited as long as before";
  EXPECT_GE(startedAt, 2000 + 45000);
  for (const auto& b : r["message_boxes"])
    EXPECT_EQ(b["text"].get<std::string>().find("数据操作失败"), std::string::npos) << b;
}

}  // namespace
}  // namespace fetchora::simrun
