// The program's start and every way of closing it, seen from the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/support/report_log.h"
#include "tests/support/scenario_text.h"

namespace fetchora::simrun {
namespace {

using fetchora::testing::CountLinesWith;
using fetchora::testing::HasLine;
using nlohmann::json;

// Keeps the texts in report order, so a test can compare the whole list or take the last box with
// back(). Boxes under another caption are dropped; the failed start's box is captioned 错误, which
// is why that test reads message_boxes directly.
std::vector<std::string> BoxTexts(const json& r) {
  std::vector<std::string> texts;
  for (const auto& b : r["message_boxes"])
    if (b["caption"] == "Morvane软件") texts.push_back(b["text"]);
  return texts;
}

// These are compared in full, so the punctuation counts: the first two end the question with a
// full-width mark, kAskExit with an ASCII one. The scenario answers match on a part instead:
// 确定要关闭软件 occurs in all three, while 点“否”, 正在自动接收 and ----- each occur in just one, so such an
// answer fits a single question.
constexpr const char* kAskIdle = "确定要关闭软件？点“否”启动自动接收并最小化！";
constexpr const char* kAskBusy = "正在自动接收文件，确定要关闭软件？";
constexpr const char* kAskExit = "-----------确定要关闭软件?-----------";

// Here No is not a plain cancel: it starts a task and hides the window. The scenario supplies no
// Setting.ini, so the last check also covers that the run leaves one behind.
TEST(ProgramClose, CloseBoxWithoutATaskAnsweredNoStartsOneAndHides) {
  const json r = RunScenarioText(R"({"until": 5000, "answers": [{"contains": "点“否”", "answer": "no"}],
    "steps": [{"at": 0, "do": "launch"}, {"at": 1000, "do": "ui.close"}]})");
  EXPECT_EQ(BoxTexts(r), std::vector<std::string>{kAskIdle});
  EXPECT_TRUE(r["program"]["running"]);
  EXPECT_TRUE(r["program"]["task_running"]);
  EXPECT_EQ(r["ui"]["window"], "hidden");
  EXPECT_NE(r["data_files"]["Setting.ini"].get<std::string>().find("[SETTING]"), std::string::npos);
}

TEST(ProgramClose, CloseBoxDuringATaskAnsweredNoKeepsTheTask) {
  const json r = RunScenarioText(R"({"until": 5000, "answers": [{"contains": "正在自动接收", "answer": "no"}],
    "steps": [{"at": 0, "do": "launch"}, {"at": 500, "do": "ui.click", "control": "BtnPlan"},
              {"at": 2000, "do": "ui.close"}]})");
  EXPECT_EQ(BoxTexts(r), std::vector<std::string>{kAskBusy});
  EXPECT_TRUE(r["program"]["task_running"]);
  EXPECT_EQ(r["ui"]["window"], "hidden");
}

// The run goes on until 8000, five seconds after the exit at 3000, which leaves the task time to
// stop and the program time to end before the report is read.
TEST(ProgramClose, TrayExitDuringATaskAnsweredYesStopsTheTaskAndEnds) {
  const json r =
      RunScenarioText(R"({"until": 8000, "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "steps": [{"at": 0, "do": "launch"}, {"at": 100, "do": "ui.open_log", "code": "8830417"},
              {"at": 1000, "do": "ui.click", "control": "BtnPlan"}, {"at": 3000, "do": "ui.tray", "item": "退出"}]})");
  EXPECT_EQ(BoxTexts(r), std::vector<std::string>{kAskExit});
  EXPECT_FALSE(r["program"]["running"]);
  EXPECT_EQ(r["program"]["exit_code"], 0);
  EXPECT_TRUE(HasLine(r["log"]["3"], "停止任务"));
}

// One answer serves both boxes because both must carry the dashes. With no task running the close
// box would otherwise ask kAskIdle, whose No starts a task; after the refused exit, No leaves the
// task unstarted.
TEST(ProgramClose, AfterARefusedTrayExitTheCloseBoxAsksTheShortQuestionAgain) {
  const json r = RunScenarioText(R"({"until": 8000, "answers": [{"contains": "-----", "answer": "no"}],
    "steps": [{"at": 0, "do": "launch"}, {"at": 1000, "do": "ui.tray", "item": "退出"},
              {"at": 3000, "do": "ui.close"}]})");
  EXPECT_EQ(BoxTexts(r), (std::vector<std::string>{kAskExit, kAskExit}));
  EXPECT_TRUE(r["program"]["running"]);
  EXPECT_FALSE(r["program"]["task_running"]);
}

// No step clicks BtnPlan, so the running task can come only from ckAutoStart=1 in the settings
// present before launch.
TEST(ProgramStart, AutoStartRunsATaskDuringCreationWithItsBalloon) {
  const json r = RunScenarioText(R"({"until": 3000,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini": "[SETTING]\r\nckAutoStart=1\r\n"},
    "steps": [{"at": 0, "do": "launch"}]})");
  EXPECT_TRUE(r["program"]["task_running"]);
  EXPECT_EQ(r["ui"]["BtnPlan"], "停止自动接收");
  // Other balloons may appear as well, so one match is enough, but title and text must belong to
  // the same balloon.
  bool balloon = false;
  for (const auto& b : r["balloons"])
    balloon |= b["title"] == "Fetchora v15.11.20" && b["text"] == "开始QQ自动文件接收.....";
  EXPECT_TRUE(balloon) << r["balloons"];
  EXPECT_EQ(
      r["registry"]["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\HideFileExt"],
      0);
}

// The width grows by 265 between 96 and 144 dpi, so 120 dpi falls halfway, at 782.5. Rounding to
// even gives 782 where rounding up would give 783. The height grows by a whole 75 per step and
// never meets a half.
TEST(ProgramStart, TheWindowIsSizedForTheScreensDpiWithHalvesToEven) {
  const std::pair<int, const char*> cases[] = {{96, "650x420"}, {120, "782x495"}, {144, "915x570"}};
  for (const auto& [dpi, size] : cases) {
    const json r = RunScenarioText(R"({"until": 1000, "screen": {"dpi": )" + std::to_string(dpi) +
                                   R"(}, "steps": [{"at": 0, "do": "launch"}]})");
    EXPECT_EQ(r["ui"]["size"], size) << dpi;
  }
}

TEST(ProgramStart, TheEndOfTheSessionRunsTheCloseRequest) {
  const json r =
      RunScenarioText(R"({"until": 5000, "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "steps": [{"at": 0, "do": "launch"}, {"at": 1000, "do": "session.end"}]})");
  EXPECT_EQ(BoxTexts(r), std::vector<std::string>{kAskIdle});
  EXPECT_FALSE(r["program"]["running"]);
}

// Allowed ends of the session that another program then calls off: the
// program goes on running, and a task the close request stopped runs again.
TEST(ProgramStart, ASessionEndCalledOffLeavesTheProgramRunningAsItWas) {
  for (const bool task : {false, true}) {
    // The click carries its own trailing comma, so the steps stay valid JSON when it is left out.
    // At 500 it comes before the session end at 1000, which makes the close request ask the busy
    // question.
    const std::string start = task ? R"({"at": 500, "do": "ui.click", "control": "BtnPlan"},)" : "";
    const json r = RunScenarioText(
        R"({"until": 5000, "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
      "steps": [{"at": 0, "do": "launch"}, )" +
        start + R"({"at": 1000, "do": "session.end", "called_off": true}]})");
    EXPECT_EQ(BoxTexts(r), std::vector<std::string>{task ? kAskBusy : kAskIdle});
    EXPECT_TRUE(r["program"]["running"]) << task;
    EXPECT_EQ(r["program"]["task_running"], task) << task;
    EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  }
}

// A file where the data folder should be: the database cannot be opened,
// not even at its first try. The start tries again and then ends through
// the program's own box, in Chinese, without an error escaping it.
TEST(ProgramStart, ADatabaseThatCannotBeOpenedEndsTheStartThroughItsOwnBox) {
  const json r = RunScenarioText(R"({"until": 10000,
    "files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane": "a file in the data folder's place"},
    "steps": [{"at": 0, "do": "launch"}]})");
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  EXPECT_EQ(r["program"]["instances"], 0);
  // Stops the test here if the count is wrong, since the checks below index the first box.
  ASSERT_EQ(r["message_boxes"].size(), 1u) << r["message_boxes"];
  EXPECT_EQ(r["message_boxes"][0]["caption"], "错误");
  // rfind with position 0 can match only at the start, so this compares the beginning of the text
  // and leaves the rest open.
  EXPECT_EQ(
      r["message_boxes"][0]["text"].get<std::string>().rfind("数据操作失败,请联系【Morvane软件】开发QQ:", 0),
      0u);
  // It was tried again before the program gave up.
  EXPECT_GE(r["message_boxes"][0]["at"].get<int>(), 2000);
}

// Start with Windows for the per-user install, a standard user and an
// administrator, each with a Run value an older copy left under HKLM:
// ticking writes the user's own value, unticking removes it and the older
// one where the rights allow, and says so where they do not.
TEST(ProgramStart, StartWithWindowsUsesTheUsersOwnRunKey) {
  const std::string user = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\MorvaneFetchora";
  const std::string machine = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\MorvaneFetchora";
  for (const bool administrator : {false, true}) {
    // Ends with a comma so that each run can append its own steps. Both runs start from the same
    // registry, with the older machine value in place.
    const std::string head =
        std::string(R"({"until": 6000, "administrator": )") + (administrator ? "true" : "false") + R"(,
      "registry": {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\MorvaneFetchora":
                   "C:\\Program Files\\Fetchora\\Fetchora.exe"},)";
    const json ticked = RunScenarioText(head + R"(
      "steps": [{"at": 0, "do": "launch"}, {"at": 1000, "do": "ui.click", "control": "ckAutoRun"}]})");
    // The written value has quotes around the path and the older one has none, so the two cannot
    // be mistaken for each other.
    EXPECT_EQ(ticked["registry"][user], "\"C:\\Program Files\\Fetchora\\Fetchora.exe\"") << administrator;
    EXPECT_EQ(BoxTexts(ticked).back(), "开机自动启动设置成功!") << administrator;
    // The second click on the same box unticks it, so this run repeats the ticking first and then
    // clears it.
    const json cleared = RunScenarioText(head + R"(
      "steps": [{"at": 0, "do": "launch"}, {"at": 1000, "do": "ui.click", "control": "ckAutoRun"},
                {"at": 3000, "do": "ui.click", "control": "ckAutoRun"}]})");
    EXPECT_FALSE(cleared["registry"].contains(user)) << cleared["registry"];
    // An administrator's run removes the machine value; a standard user's run leaves it. The
    // user's own value is gone in both, yet the standard user's last box still reports failure
    // because of the one that stays.
    EXPECT_EQ(cleared["registry"].contains(machine), !administrator) << cleared["registry"];
    EXPECT_EQ(BoxTexts(cleared).back().rfind(administrator ? "开机自动启动设置成功" : "开机启动设置失败", 0),
              0u)
        << BoxTexts(cleared).back();
    EXPECT_TRUE(cleared["errors"].empty()) << cleared["errors"];
  }
}

}  // namespace
}  // namespace fetchora::simrun
