/*
 * Runs the scheduled shutdown on the simulated desktop, from the dialog in the set minute through
 * its countdown to the request to Windows and the end of the session. A test boots at a chosen
 * local time, queues user steps and probes by milliseconds since the start, and then lets runTo
 * carry them out. What happened is read from the dialog records, the simulated system's list of
 * shutdowns and the state of the program. The last test calls RunCountdown by itself, on a dialog
 * it opened.
 */
#include <gtest/gtest.h>

#include "platform/codes.h"
#include "tests/support/program_on_sim.h"
#include "unattended/shutdown_sequence.h"

namespace fetchora::testing {
namespace {

using platform::Hwnd;
using platform::LocalTime;
using unattended::kShutdownDialogTitle;

// Every run starts ten seconds before the set minute.
constexpr std::uint64_t kSetMinuteMs = 10'000;

// Sets up the schedule as a user would and finds the dialog and its buttons while the countdown
// runs. boot has to come before schedule, and the queued steps take effect during runTo.
class ScheduledShutdown : public ProgramOnSim {
 protected:
  // Ticks the shutdown group with the weekday (-1: list untouched), the
  // time and the delay entry, then starts a task at 1 s unless told not to.
  void schedule(int weekIndex, const std::string& time, int delayIndex = -1, bool task = true) {
    // Captured by value, because the step runs after schedule has returned; the copy covers the
    // time string too.
    ui(500, [=, this](app::Program& p) {
      shell::Form& f = p.main().form();
      f.userSetChecked(control(p, "ckAutoShutDown"), true);
      if (weekIndex >= 0) f.userSelect(control(p, "EdtShutWeek"), weekIndex);
      if (delayIndex >= 0) f.userSelect(control(p, "EdtShutDelay"), delayIndex);
      f.userEditText(control(p, "EdtShutTime"), time);
    });
    // Well ahead of the set minute at 10 s. Without a running task no dialog comes, which
    // NothingWithoutATask relies on.
    if (task) ui(1000, [](app::Program& p) { p.task().ActPlanExecute(); });
  }
  std::vector<sim::DialogRecord> dialogs() const { return boxes(kShutdownDialogTitle); }
  Hwnd dialog() {
    // #32770 is the window class of Windows dialogs. The result is 0 while the dialog is not open.
    return desk().windows().findWindow(std::string("#32770"), std::string(kShutdownDialogTitle));
  }
  Hwnd button(Hwnd box, const char* caption) {
    // Without a caption this takes the first button found, which is needed for OK because the
    // countdown keeps rewriting its caption.
    return desk().windows().findWindowEx(box, 0, std::string("Button"),
                                         caption ? std::optional<std::string>(caption) : std::nullopt);
  }
};

TEST_F(ScheduledShutdown, DialogComesInTheSetMinuteOnMatchingDaysOnly) {
  struct Case {
    const char* name;
    LocalTime start;
    int weekIndex;
    const char* time;
    bool shown;
  };
  // The list index is one more than the weekday in LocalTime: Sunday is 0 there and 1 in the list,
  // Wednesday 3 and 4. Index 0 fits the Friday of the last row. That row also shows that the
  // seconds of the set time do not count: 23:59:30 brings the dialog at 23:59:00, 10 s after the
  // start.
  const Case cases[] = {
      {"星期天 on a Sunday", {2015, 11, 22, 15, 37, 50, 0, 0}, 1, "15:38:00", true},
      {"星期天 on a Monday", {2015, 11, 23, 15, 37, 50, 0, 1}, 1, "15:38:00", false},
      {"星期三 on a Wednesday", {2015, 11, 25, 15, 37, 50, 0, 3}, 4, "15:38:00", true},
      {"untouched list", {2015, 11, 24, 15, 37, 50, 0, 2}, -1, "15:38:00", true},
      {"seconds of the picker", {2015, 11, 20, 23, 58, 50, 0, 5}, 0, "23:59:30", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boot(c.start);
    schedule(c.weekIndex, c.time);
    // Long enough to pass 23:59:30 in the last row as well, so a second dialog at the picker's
    // seconds would be counted.
    runTo(kSetMinuteMs + 45'000);
    if (!c.shown) {
      EXPECT_TRUE(dialogs().empty());
      continue;
    }
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_GE(dialogs()[0].at, kSetMinuteMs);
    EXPECT_LT(dialogs()[0].at, kSetMinuteMs + 1000);
  }
}

TEST_F(ScheduledShutdown, NothingWithoutATask) {
  boot({2015, 11, 20, 15, 37, 50, 0, 5});
  schedule(0, "15:38:00", -1, false);
  runTo(kSetMinuteMs + 60'000);
  EXPECT_TRUE(dialogs().empty());
  EXPECT_TRUE(desk().simSystem().shutdowns().empty());
}

TEST_F(ScheduledShutdown, NoTickInsideTheSetSecondMeansNoShutdownThatDay) {
  boot({2015, 11, 20, 15, 37, 50, 0, 5});
  schedule(0, "15:38:00");
  // The UI thread is busy from 15:37:59.2 to 15:38:01.1: the tick of
  // 15:38:00 is handled late.
  ui(kSetMinuteMs - 800, [](app::Program& p) { p.runtime().os.clock().sleep(1900); });
  // A minute further on, to show that the missed second is not made up for later.
  runTo(kSetMinuteMs + 60'000);
  EXPECT_TRUE(dialogs().empty());
}

TEST_F(ScheduledShutdown, DoubledTickStartsOneSequence) {
  boot({2015, 11, 20, 15, 37, 50, 0, 5});
  schedule(0, "15:38:00");
  // An extra timer message within the same second, 15:38:00, as if the timer had fired twice.
  at(kSetMinuteMs + 300, [this] {
    desk().windows().postMessage(program()->main().handle(), platform::wm::kTimer,
                                 shell::TFetchora::kTickTimer, 0);
  });
  runTo(kSetMinuteMs + 5000);
  EXPECT_EQ(dialogs().size(), 1u);
}

TEST_F(ScheduledShutdown, CountdownConfirmsTheDialogAndTheSessionEndClosesTheProgram) {
  boot({2015, 11, 20, 15, 37, 50, 0, 5});
  schedule(0, "15:38:00", 1);  // "60"
  // The OK button's caption, every time it changed.
  std::vector<std::string> captions;
  std::uint64_t firstStep = 0;
  // One probe per millisecond, so that no caption slips by between two of them; 63 s covers the 60
  // s countdown with some room. The time is captured by value because the loop goes on changing
  // it.
  for (std::uint64_t t = kSetMinuteMs; t < kSetMinuteMs + 63'000; ++t) {
    at(t, [&, t, this] {
      const Hwnd box = dialog();
      if (!box) return;
      const std::string caption = desk().windows().windowText(button(box, nullptr));
      if (captions.empty() || captions.back() != caption) captions.push_back(caption);
      // The second caption is the first one with a number, so this is the moment of the first
      // countdown step. 0 means it has not been seen yet.
      if (captions.size() == 2 && !firstStep) firstStep = t;
    });
  }
  runTo(kSetMinuteMs + 70'000);
  // Receiving goes on until Windows really ends the session.
  EXPECT_FALSE(programEnded());
  EXPECT_TRUE(program() && program()->task().running());
  // With false the session really ends; with true, as in the next test, it is called off.
  sessionEnd(kSetMinuteMs + 71'000, false);
  runTo(kSetMinuteMs + 90'000);

  ASSERT_EQ(dialogs().size(), 1u);
  const std::uint64_t shown = dialogs()[0].at;
  EXPECT_EQ(dialogs()[0].text, "Fetchora：您设置的定时关机即将执行！倒计时 ( 60 ) 秒");
  // The plain caption and then 59 down to 0, which makes 1 + 60.
  ASSERT_EQ(captions.size(), 61u);
  EXPECT_EQ(captions.front(), "确定");
  // Index 60 - left puts 59 at captions[1], right after the plain caption, and 0 at captions[60].
  for (int left = 59; left >= 0; --left) EXPECT_EQ(captions[60 - left], "确定(" + std::to_string(left) + ")");
  EXPECT_NEAR(static_cast<double>(firstStep - shown), 1000.0, 200.0);

  const auto& shutdowns = desk().simSystem().shutdowns();
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_EQ(shutdowns[0].flags, 9u);
  // Counted from when the dialog was shown, so the request goes out as the 60 seconds run out and
  // not before.
  EXPECT_NEAR(static_cast<double>(shutdowns[0].at - shown), 60'000.0, 1000.0);
  EXPECT_TRUE(desk().simSystem().privileges().count("SeShutdownPrivilege"));
  // The end of the session that its own shutdown brought closes the
  // program without a question; the settings are saved on the way.
  EXPECT_TRUE(programEnded());
  EXPECT_TRUE(boxes("Morvane软件").empty());
  EXPECT_NE(settingsText().find("ckAutoShutDown=1"), std::string::npos);
  EXPECT_NE(settingsText().find("EdtShutDelay=1"), std::string::npos);
}

TEST_F(ScheduledShutdown, ShutdownCalledOffByAnotherProgramLeavesTheTaskReceiving) {
  boot({2015, 11, 20, 15, 37, 50, 0, 5});
  // Answering with OK sends the request early, so that it is already out when the session end is
  // called off 3 s after the set minute.
  shutdownAnswer = sim::DialogAnswer::Kind::Ok;
  schedule(0, "15:38:00");
  sessionEnd(kSetMinuteMs + 3000, true);
  bool running = false;
  ui(kSetMinuteMs + 4000, [&running](app::Program& p) { running = p.task().running(); });
  runTo(kSetMinuteMs + 5000);
  ASSERT_EQ(desk().simSystem().shutdowns().size(), 1u);
  EXPECT_FALSE(programEnded());
  EXPECT_TRUE(running);
  EXPECT_TRUE(boxes("Morvane软件").empty());
  // A later end of the session that the user brings asks again.
  sessionEnd(kSetMinuteMs + 6000, false);
  runTo(kSetMinuteMs + 8000);
  // One question this time: the exemption for the program's own shutdown does not outlast the
  // session end that was called off.
  EXPECT_EQ(boxes("Morvane软件").size(), 1u);
  EXPECT_TRUE(programEnded());
}

TEST_F(ScheduledShutdown, CancelStopsTheCountdownWithinASecond) {
  boot({2015, 11, 20, 15, 37, 50, 0, 5});
  schedule(0, "15:38:00");
  std::uint64_t cancelled = 0;
  // Off the full second, so the cancel falls between two steps of the countdown.
  at(kSetMinuteMs + 5300, [&, this] {
    const Hwnd box = dialog();
    // A failure here leaves just this lambda and the run goes on; cancelled then stays 0.
    ASSERT_NE(box, 0u);
    // The box belongs to the hidden application window, which also owns
    // the main window; the main window itself stays free.
    const Hwnd application = program()->main().applicationWindow();
    EXPECT_EQ(desk().windows().getWindow(box, platform::GetWindowCmd::Owner), application);
    EXPECT_EQ(desk().windows().getWindow(program()->main().handle(), platform::GetWindowCmd::Owner),
              application);
    EXPECT_FALSE(desk().windows().isVisible(application));
    desk().windows().postMessage(button(box, "取消"), platform::wm::kKeyDown, platform::vk::kReturn, 0);
    cancelled = desk().kernel().now();
    // The user also leaves the program, which ends at once; the run ends
    // when the countdown has ended too.
    program()->main().runOnUi([p = program()] { p->main().ExitMenuClick(); });
  });
  desk().simDialogs().setAnswerDelay(1);
  // Finished, and not the time limit, shows that no thread is left waiting on the countdown.
  const sim::Kernel::RunEnd end = runTo(kSetMinuteMs + 120'000);
  EXPECT_EQ(end, sim::Kernel::RunEnd::Finished);
  // The simulated clock stops with the run, so it tells how long the countdown outlived the
  // cancel.
  EXPECT_LE(desk().kernel().now(), cancelled + 1000);
  EXPECT_EQ(dialogs()[0].answer, "cancel");
  EXPECT_TRUE(desk().simSystem().shutdowns().empty());
}

TEST_F(ScheduledShutdown, CountdownWithoutAnOkButtonEndsWhenTheDialogIsAnswered) {
  boot({2015, 11, 20, 15, 37, 50, 0, 5});
  // A dialog whose button is captioned otherwise: the countdown never finds it.
  const Hwnd box =
      desk().openWindow("#32770", kShutdownDialogTitle, {0, 0, 360, 170}, "C:\\Windows\\explorer.exe");
  std::uint64_t countdownEnded = 0;
  const auto end = runBody(
      [&, this] {
        platform::Platform& os = desk();
        // Shared with the answering thread, which holds its own copy and so keeps the event alive
        // until it has set it.
        std::shared_ptr<platform::IEvent> answered = os.threads().createEvent(true, false);
        os.threads().start("answer", [&, answered] {
          os.clock().sleep(2000);
          desk().simWindows().close(box);
          answered->set();
        });
        // With 30 s to count, an end after about 2 s can come from the event alone.
        unattended::RunCountdown(os, *answered, 30);
        countdownEnded = desk().kernel().now();
      },
      60'000);
  EXPECT_EQ(end, sim::Kernel::RunEnd::Finished);
  // Not before the answer at 2000 ms, and at most 100 ms after it: even while it finds no button,
  // the countdown has to notice the event promptly.
  EXPECT_GE(countdownEnded, 2000u);
  EXPECT_LE(countdownEnded, 2100u);
}

}  // namespace
}  // namespace fetchora::testing
