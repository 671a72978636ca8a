#include <gtest/gtest.h>

#include "platform/codes.h"
#include "tests/support/program_on_sim.h"

namespace fetchora::testing {
namespace {

constexpr platform::LocalTime kFriday{2015, 11, 20, 9, 0, 0, 0, 5};

class IdleStart : public ProgramOnSim {
 protected:
  // Ticks ckLeave with the minutes field as given.
  void leave(std::uint64_t ms, const std::string& minutes) {
    ui(ms, [this, minutes](app::Program& p) {
      p.main().form().userEditText(control(p, "EdtLeaveTime"), minutes);
      p.main().form().userSetChecked(control(p, "ckLeave"), true);
    });
  }
};

TEST_F(IdleStart, StartsOneTaskAtTheTickThatReachesTheIdleMinutes) {
  struct Case {
    const char* minutes;
    std::uint64_t limitMs;
  };
  // The user's last input falls half-way between two ticks of the timer.
  const Case cases[] = {{"6", 360'000}, {"", 300'000}, {"0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("minutes \"") + c.minutes + "\"");
    boot(kFriday);
    leave(1000, c.minutes);
    constexpr std::uint64_t kLastInput = 1500;
    at(kLastInput, [this] { desk().userInput(); });
    bool runningLater = false;
    // A late tick of the idle timer while the task runs must not touch it.
    at(kLastInput + c.limitMs + 3000, [this] {
      desk().windows().postMessage(program()->main().handle(), platform::wm::kTimer,
                                   shell::TFetchora::kAuTickLeaveTimer, 0);
    });
    at(kLastInput + c.limitMs + 5000, [&] { runningLater = program()->task().running(); });
    runTo(kLastInput + c.limitMs + 6000);
    ASSERT_EQ(taskStarts().size(), 1u);
    EXPECT_GE(taskStarts()[0], kLastInput + c.limitMs);
    EXPECT_LT(taskStarts()[0], kLastInput + c.limitMs + 1000);
    EXPECT_TRUE(runningLater);
  }
}

TEST_F(IdleStart, BoxTickedAfterTheLimitStartsWithinASecond) {
  boot(kFriday);  // no input since the machine started
  leave(400'300, "6");
  runTo(402'000);
  ASSERT_EQ(taskStarts().size(), 1u);
  EXPECT_GT(taskStarts()[0], 400'300u);
  EXPECT_LE(taskStarts()[0], 401'300u);
}

TEST_F(IdleStart, MinutesFieldTakesTwoDigitsAndBackspace) {
  boot(kFriday);
  std::string text;
  ui(1000, [&](app::Program& p) {
    shell::Control& field = control(p, "EdtLeaveTime");
    p.main().form().userEditText(field, "");
    for (const char* key : {"1", "a", " ", "2", "3", "\b", "4"}) p.main().form().userTypeKey(field, key);
    text = field.text();
  });
  runTo(2000);
  EXPECT_EQ(text, "14");
}

}  // namespace
}  // namespace fetchora::testing
