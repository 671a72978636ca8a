#include "shell/task_control.h"

#include <gtest/gtest.h>

#include "tests/support/sim_fixture.h"

namespace fetchora::shell {
namespace {

using namespace platform;

constexpr const char* kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

class TaskControlTest : public testing::SimFixture {
 protected:
  // Runs `body` with a main window, its record store and task control whose
  // task threads only wait for their stop event.
  void withTask(const std::function<void(core::Runtime&, shell::TFetchora&, TaskControl&)>& body) {
    run([&] {
      core::Runtime rt(desk());
      rt.GCF.AppData = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\";
      rt.os.files().forceDirectories(rt.GCF.AppData);
      shell::TFetchora main(rt, shell::ProgramConfig{});
      main.createWindow();
      main.createRecordStore();
      main.records().OpenDatabase(false);
      TaskControl task(main,
                       [this](core::Runtime& r, store::RecordStore&, std::shared_ptr<IEvent> stop, Hwnd) {
                         TaskThreads t;
                         // The event is captured by value, so each thread shares ownership of its
                         // own task's event and can wait on it even after a new task has been
                         // given another.
                         t.worker = r.os.threads().start("worker", [stop] { stop->wait(wait::kInfinite); });
                         t.watcher = r.os.threads().start("watcher", [stop] { stop->wait(wait::kInfinite); });
                         ++started;
                         return t;
                       });
      body(rt, main, task);
      // A body may return with its task still running. The threads wait without a time limit, so
      // they would not end unless the task is stopped here.
      if (task.running()) task.ActPlanExecute();
    });
  }
  shell::Control& c(shell::TFetchora& main, const char* name) { return main.form().control(name); }
  int started = 0;
};

TEST_F(TaskControlTest, BlockAndExtensionListsFollowTheirBoxes) {
  withTask([&](core::Runtime& rt, shell::TFetchora& main, TaskControl& task) {
    c(main, "ckBlockNick").setChecked(false);
    c(main, "EdtBlockNick").setText("Eve");
    c(main, "ckEnableExt").setChecked(true);
    c(main, "EdtEnableExt").setText("rar, zip");
    c(main, "ckBlockQQ").setChecked(true);
    c(main, "EdtBlockQQ").setText("10001");
    task.SetBlockArray();
    // With its box unchecked the nickname editor is ignored: "Eve" is left out and just the 13
    // built-in titles remain.
    EXPECT_EQ(rt.GCF.BlockNick, BuiltInTitles());
    EXPECT_EQ(rt.GCF.BlockNick.size(), 13u);
    EXPECT_EQ(rt.GCF.AllowExt, (std::vector<std::string>{"rar", "zip"}));
    EXPECT_EQ(rt.GCF.BlockQQ, std::vector<std::string>{"10001"});
    // An empty editor keeps what an earlier task blocked; a nickname keeps
    // its trailing blank.
    c(main, "EdtBlockQQ").setText("");
    c(main, "ckBlockNick").setChecked(true);
    c(main, "EdtBlockNick").setText("Eve \r\n\r\nBob");
    task.SetBlockArray();
    EXPECT_EQ(rt.GCF.BlockQQ, std::vector<std::string>{"10001"});
    // The 13 built-in titles come first, then "Eve " and "Bob", which makes 15. The empty line
    // between the two names adds no entry.
    EXPECT_EQ(rt.GCF.BlockNick.size(), 15u);
    EXPECT_EQ(rt.GCF.BlockNick[13], "Eve ");
  });
  // Commas and blanks both separate, quotes hold "my ext" together, and the empty field between
  // two commas is dropped.
  EXPECT_EQ(SplitDelimited(R"(rar,"my ext",,zip jpg)"),
            (std::vector<std::string>{"rar", "my ext", "zip", "jpg"}));
}

TEST_F(TaskControlTest, FileExtensionsAreShownOnlyWhereTheValueSaysHidden) {
  struct Case {
    std::optional<std::uint32_t> before;  // nullopt: the value is missing
    bool keyExists;
    std::optional<std::uint32_t> after;
    bool box;
  };
  // (A missing key returns before anything is read; the simulated desktop
  // always has it, as Windows does.)
  const Case cases[] = {{1, true, 0, false}, {0, true, 0, false}, {std::nullopt, true, std::nullopt, true}};
  withTask([&](core::Runtime& rt, shell::TFetchora&, TaskControl& task) {
    for (const Case& k : cases) {
      sim::SimRegistry& reg = desk().simRegistry();
      // Clears what the previous case left, so that nullopt really means a missing value.
      reg.deleteValue(Hive::CurrentUser, kAdvanced, "HideFileExt");
      if (k.keyExists) reg.createKey(Hive::CurrentUser, kAdvanced);
      if (k.before) reg.writeDword(Hive::CurrentUser, kAdvanced, "HideFileExt", *k.before, true);
      const std::size_t boxes = desk().simDialogs().records().size();
      ASSERT_EQ(reg.keyExists(Hive::CurrentUser, kAdvanced), k.keyExists);
      task.ShowFileExtensions();
      EXPECT_EQ(rt.os.registry().readDword(Hive::CurrentUser, kAdvanced, "HideFileExt"), k.after);
      EXPECT_EQ(desk().simDialogs().records().size() - boxes, k.box ? 1u : 0u);
    }
  });
}

TEST_F(TaskControlTest, StopAndStartWithinASecondGivesTheNewTaskItsOwnEventAndThreads) {
  withTask([&](core::Runtime& rt, shell::TFetchora& main, TaskControl& task) {
    task.ActPlanExecute();
    const ThreadId first = task.workerThreadId();
    ASSERT_NE(first, 0u);
    // The second call stops the task and at once reports no worker thread, without waiting for the
    // old thread to finish.
    task.ActPlanExecute();
    EXPECT_EQ(task.workerThreadId(), 0u);
    // Short enough that the restart falls within the same second as the stop.
    rt.os.clock().sleep(300);
    task.ActPlanExecute();
    EXPECT_TRUE(task.running());
    EXPECT_NE(task.workerThreadId(), first);
    // Three calls make two starts, since the middle one was a stop.
    EXPECT_EQ(started, 2);
    rt.os.clock().sleep(10);
    // The stopped task's threads ended on their own event; the new ones run.
    ASSERT_EQ(task.allThreads().size(), 2u);
    EXPECT_TRUE(task.allThreads()[0].worker->finished());
    EXPECT_TRUE(task.allThreads()[0].watcher->finished());
    EXPECT_FALSE(task.allThreads()[1].worker->finished());
    EXPECT_EQ(main.form().control("ActPlan").caption(), "停止自动接收");
  });
}

TEST_F(TaskControlTest, DuringATaskTheSettingsAreLockedButTheIdleFieldStaysEditable) {
  withTask([&](core::Runtime&, shell::TFetchora& main, TaskControl& task) {
    task.ActPlanExecute();
    EXPECT_FALSE(c(main, "ckAutoStart").enabled());
    EXPECT_FALSE(c(main, "GlobalStyle").enabled());
    // The path field is made read-only, unlike the list and check box above, which are disabled.
    EXPECT_TRUE(c(main, "GlobalPath").readOnly());
    EXPECT_TRUE(c(main, "EdtLeaveTime").enabled());
    EXPECT_TRUE(c(main, "RevNum").enabled());
    task.ActPlanExecute();
    EXPECT_TRUE(c(main, "ckAutoStart").enabled());
    EXPECT_FALSE(c(main, "GlobalPath").readOnly());
    // Editors follow their boxes again.
    EXPECT_EQ(c(main, "EdtBlockQQ").enabled(), c(main, "ckBlockQQ").checked());
  });
}

}  // namespace
}  // namespace fetchora::shell
