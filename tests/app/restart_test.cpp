// Work an earlier task or an earlier copy of the program left unfinished:
// a new task start, an end of the session that another program calls off,
// a copy killed mid-receive and started again.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/report_log.h"
#include "tests/support/scenario_text.h"

namespace fetchora::simrun {
namespace {

using nlohmann::json;

const char* kQuitAnsweredYes =
    R"("files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
        "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckEnd=1\r\nckFail=1\r\n"},
    "qq": [{"account": "10001"}],
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],)";

// A chat whose file QQ writes for ten seconds after the dialog took it,
// then `between`: what happens while it is being written.
json RunWithLongTransfer(const std::string& between) {
  return RunScenarioText(std::string(R"({"until": 40000,)") + kQuitAnsweredYes + R"(
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 10000},
      )" + between + R"(
    ]})");
}

// The files QQ wrote for the contacts (drive D:).
std::vector<std::string> ReceivedFiles(const json& r) {
  std::vector<std::string> paths;
  for (const auto& f : r["files"])
    if (f["path"].get<std::string>().rfind("D:\\", 0) == 0) paths.push_back(f["path"]);
  return paths;
}

void ExpectOneReceivedRow(const json& r) {
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  const std::vector<std::string> files = ReceivedFiles(r);
  ASSERT_EQ(files.size(), 1u) << r["files"];
  ASSERT_EQ(r["records"].size(), 1u) << "the file has no row: " << r["records"];
  EXPECT_EQ(r["records"][0]["File"], files[0]);
  EXPECT_EQ(r["records"][0]["State"], 1);
  EXPECT_EQ(r["records"][0]["Succed"], 1);
  EXPECT_EQ(r["ui"]["RevNum"], "1");
}

// The task is stopped and started again while QQ writes the file: the row
// that got its target stays, and the new task's watcher decides it.
TEST(TaskRestart, ARowWhoseTransferStillRunsOutlivesATaskStart) {
  const json r = RunWithLongTransfer(R"({"at": 8000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 8500, "do": "ui.click", "control": "BtnPlan"})");
  ExpectOneReceivedRow(r);
  EXPECT_TRUE(r["program"]["task_running"]);
}

// The session end stops the task; another program calls it off: the
// unattended program receives again, and the file of the running transfer
// gets its row.
TEST(TaskRestart, ASessionEndCalledOffDuringATransferStartsTheTaskAgain) {
  const json r = RunWithLongTransfer(R"({"at": 8000, "do": "session.end", "called_off": true})");
  ExpectOneReceivedRow(r);
  EXPECT_TRUE(r["program"]["running"]);
  EXPECT_TRUE(r["program"]["task_running"]);
}

// The desktop is locked while two offers of one name come, the first of
// which never brings a dialog: their start message waits for the keyboard.
// The task is stopped and started meanwhile (their rows, which got no
// target, go): the new task's scan finds both offers again, but the waiting
// message announces them already. Once the desktop is unlocked the chat
// gets the messages of a run without the restart.
TEST(TaskRestart, AStartMessageWaitingForTheKeyboardAnnouncesAcrossATaskStart) {
  const auto run = [](const std::string& restart) {
    return RunScenarioText(std::string(R"({"until": 90000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
          "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckAutoStart=1\r\nCkStart=1\r\nckEnd=1\r\nckFail=1\r\n"},
      "qq": [{"account": "10001"}],
      "steps": [
        {"at": 0, "do": "launch"},
        {"at": 1000, "do": "desktop.lock"},
        {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
        {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 2000, "dialog": "none"},
        {"at": 10000, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 2000},
        )") + restart + R"({"at": 60000, "do": "desktop.unlock"}]})");
  };
  const json plain = run("");
  ASSERT_EQ(plain["chats"]["alice"]["sent"].size(), 3u) << plain["chats"]["alice"]["sent"];
  const json r = run(R"({"at": 10500, "do": "ui.click", "control": "BtnPlan"},
      {"at": 11000, "do": "ui.click", "control": "BtnPlan"},)");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  // The restart may change the order of the finished and failed messages.
  const auto sorted = [](const json& sent) {
    std::vector<std::string> texts = sent.get<std::vector<std::string>>();
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  EXPECT_EQ(sorted(r["chats"]["alice"]["sent"]), sorted(plain["chats"]["alice"]["sent"]));
  EXPECT_EQ(r["chats"]["alice"]["received"].size(), 1u);
}

// The user stops and starts the task while the worker is in the middle of
// a chat's scan, at moments around each click of it: the stopped task's
// worker finishes its scan and saves the offers it clicked. The new task's
// start must not remove their rows meanwhile: every file gets its received
// row.
TEST(TaskRestart, AStopAndStartDuringAScanLosesNoRow) {
  const auto run = [](const std::string& restart) {
    return RunScenarioText(std::string(R"({"until": 60000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
          "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckAutoStart=1\r\n"},
      "qq": [{"account": "10001"}],
      "steps": [
        {"at": 0, "do": "launch"},
        {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
        {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1000, "transfer_ms": 2000},
        {"at": 2510, "do": "chat.offer", "chat": "alice", "name": "b.txt", "bytes": 1001, "transfer_ms": 2000},
        {"at": 2520, "do": "chat.offer", "chat": "alice", "name": "c.txt", "bytes": 1002, "transfer_ms": 2000}
        )") + restart + "]}");
  };
  const json plain = run("");
  const json& clicks = plain["chats"]["alice"]["clicks"];
  ASSERT_EQ(clicks.size(), 3u) << clicks;
  const std::uint64_t first = clicks[0]["posted_at"], last = clicks[2]["posted_at"];
  for (std::uint64_t at = first - 300; at <= last + 300; at += 400) {
    const json r = run(R"(, {"at": )" + std::to_string(at) + R"(, "do": "ui.click", "control": "BtnPlan"},
        {"at": )" + std::to_string(at + 300) +
                       R"(, "do": "ui.click", "control": "BtnPlan"})");
    SCOPED_TRACE("stopped at " + std::to_string(at) + ", the clicks from " + std::to_string(first));
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
    EXPECT_EQ(ReceivedFiles(r).size(), 3u);
    ASSERT_EQ(r["records"].size(), 3u) << r["records"];
    for (const json& row : r["records"]) {
      EXPECT_EQ(row["State"], 1) << row;
      EXPECT_EQ(row["Succed"], 1) << row;
    }
  }
}

// Killed while QQ writes the file, started again a second later (the task
// starts with the program): the new copy takes the mutex the dead one
// abandoned, and its watcher decides the row the dead one left saving.
TEST(ProgramKill, AKillDuringATransferAndARelaunchLoseNothing) {
  const json r = RunScenarioText(std::string(R"({"until": 40000, "disk_sync_ms": 2,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
        "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckEnd=1\r\nckAutoStart=1\r\n"},
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 10000},
      {"at": 8000, "do": "program.kill"},
      {"at": 9000, "do": "launch"}
    ]})"));
  ExpectOneReceivedRow(r);
  EXPECT_EQ(r["db_integrity"], "ok");
  ASSERT_EQ(r["kills"].size(), 1u);
  EXPECT_EQ(r["program"]["instances"], 1);
  EXPECT_TRUE(r["program"]["task_running"]);
  // The finished message reaches the chat once, from the new copy.
  EXPECT_EQ(r["chats"]["alice"]["sent"].size(), 2u) << r["chats"]["alice"]["sent"];
}

// Killed at every moment around QQ's dialog taking the target: the row the
// dead copy recorded got its target before the dialog was confirmed, so the
// new copy neither loses it nor saves the offer twice.
TEST(ProgramKill, AKillAroundTheDialogsConfirmLeavesOneReceivedRow) {
  const auto run = [](const std::string& kill) {
    return RunScenarioText(std::string(R"({"until": 45000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
          "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckAutoStart=1\r\n"},
      "qq": [{"account": "10001"}],
      "steps": [
        {"at": 0, "do": "launch"},
        {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
        {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 3000}
        )") + kill + "]}");
  };
  // Without a kill: when QQ took the path.
  const json plain = run("");
  ASSERT_EQ(plain["chats"]["alice"]["received"].size(), 1u);
  const std::uint64_t taken = plain["chats"]["alice"]["received"][0]["at"].get<std::uint64_t>() - 3000;
  for (std::uint64_t at = taken - 300; at <= taken + 300; at += 50) {
    const json r = run(R"(, {"at": )" + std::to_string(at) + R"(, "do": "program.kill"},
        {"at": )" + std::to_string(at + 1000) +
                       R"(, "do": "launch"})");
    SCOPED_TRACE("killed at " + std::to_string(at) + ", the path taken at " + std::to_string(taken));
    ExpectOneReceivedRow(r);
  }
}

// Killed at moments around the typing of each message, started again a
// second later: a message the dead copy left half-typed in the chat's input
// box goes out whole and alone, never glued to the new copy's next message
// nor left in the box; and the offer it announced is not announced again
// by the new copy, although the task start removed its row.
TEST(ProgramKill, AMessageHalfTypedByAKilledCopyGoesOutWholeAndAlone) {
  const auto run = [](const std::string& kill) {
    return RunScenarioText(std::string(R"({"until": 40000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
          "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckAutoStart=1\r\nCkStart=1\r\nckEnd=1\r\n"},
      "qq": [{"account": "10001"}],
      "steps": [
        {"at": 0, "do": "launch"},
        {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
        {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 3000}
        )") + kill + "]}");
  };
  // Without a kill: the start message, typed in the seconds before the
  // offer's dialog took the path (3 s before the file came), and the
  // finished message, typed in the seconds after the file came.
  const json plain = run("");
  const json& sent = plain["chats"]["alice"]["sent"];
  ASSERT_EQ(sent.size(), 2u) << sent;
  ASSERT_EQ(plain["chats"]["alice"]["received"].size(), 1u);
  const std::uint64_t arrived = plain["chats"]["alice"]["received"][0]["at"].get<std::uint64_t>();
  struct Around {
    std::size_t message;
    std::uint64_t from;
  };
  for (const Around& around : {Around{0, arrived - 6000}, Around{1, arrived}}) {
    const std::string message = sent[around.message];
    int killedWhileTyping = 0;
    for (std::uint64_t at = around.from; at < around.from + 3000; at += 250) {
      const json r = run(R"(, {"at": )" + std::to_string(at) + R"(, "do": "program.kill"},
          {"at": )" + std::to_string(at + 1000) +
                         R"(, "do": "launch"})");
      SCOPED_TRACE("killed at " + std::to_string(at) + ", the file came at " + std::to_string(arrived));
      ExpectOneReceivedRow(r);
      const json& got = r["chats"]["alice"]["sent"];
      EXPECT_EQ(got, sent);
      EXPECT_EQ(r["chats"]["alice"]["input"], "");
      const json& inputs = r["kills"][0]["inputs"];
      if (inputs.contains("alice") && message.starts_with(inputs["alice"].get<std::string>()))
        ++killedWhileTyping;
    }
    EXPECT_GT(killedWhileTyping, 0) << "no kill fell inside the typing of " << message;
  }
}

// As above in a chat whose input box cannot be read from outside (as in
// real QQ): the next copy cannot tell how much of the message stands in
// the box, so it sends the box as it stands. The half-typed message goes
// out alone, never glued in front of the next one, and is not typed again.
TEST(ProgramKill, AMessageHalfTypedIntoABoxThatCannotBeReadGoesOutAsItStoodAndAlone) {
  const auto run = [](const std::string& kill) {
    return RunScenarioText(std::string(R"({"until": 40000,
      "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
          "[SETTING]\r\nGlobalPath=D:\\Filexxx\\\r\nckAutoStart=1\r\nCkStart=1\r\nckEnd=1\r\n"},
      "qq": [{"account": "10001"}],
      "steps": [
        {"at": 0, "do": "launch"},
        {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700],
         "box_readable": false},
        {"at": 2500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "bytes": 1200, "transfer_ms": 3000}
        )") + kill + "]}");
  };
  const json plain = run("");
  const std::vector<std::string> sent = plain["chats"]["alice"]["sent"];
  ASSERT_EQ(sent.size(), 2u) << plain["chats"]["alice"]["sent"];
  const std::uint64_t arrived = plain["chats"]["alice"]["received"][0]["at"].get<std::uint64_t>();
  int killedWhileTyping = 0;
  for (const std::uint64_t from : {arrived - 6000, arrived}) {
    for (std::uint64_t at = from; at < from + 3000; at += 250) {
      const json r = run(R"(, {"at": )" + std::to_string(at) + R"(, "do": "program.kill"},
          {"at": )" + std::to_string(at + 1000) +
                         R"(, "do": "launch"})");
      SCOPED_TRACE("killed at " + std::to_string(at) + ", the file came at " + std::to_string(arrived));
      ExpectOneReceivedRow(r);
      const std::vector<std::string> got = r["chats"]["alice"]["sent"];
      ASSERT_EQ(got.size(), sent.size()) << r["chats"]["alice"]["sent"];
      int cut = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(sent[i].starts_with(got[i])) << got[i];
        if (got[i] != sent[i]) ++cut;
      }
      EXPECT_LE(cut, 1);
      killedWhileTyping += cut;
      EXPECT_EQ(r["chats"]["alice"]["input"], "");
    }
  }
  EXPECT_GT(killedWhileTyping, 0) << "no kill fell inside the typing of a message";
}

// Killed with the main window's mutex, windows and threads: nothing of the
// dead copy answers any more, and a second launch is a first copy again.
TEST(ProgramKill, TheKilledCopysWindowsGoAndItsThreadsNeverRunAgain) {
  const json r = RunScenarioText(R"({"until": 6000,
    "steps": [{"at": 0, "do": "launch"}, {"at": 500, "do": "ui.click", "control": "BtnPlan"},
              {"at": 2000, "do": "program.kill"}, {"at": 2500, "do": "ui.click", "control": "BtnPlan"}]})");
  ASSERT_EQ(r["errors"].size(), 1u) << r["errors"];
  EXPECT_NE(r["errors"][0].get<std::string>().find("the program is not running"), std::string::npos);
  EXPECT_FALSE(r["program"]["running"]);
  EXPECT_EQ(r["program"]["exit_code"], 1);
  EXPECT_EQ(r["program"]["instances"], 0);
}

}  // namespace
}  // namespace fetchora::simrun
