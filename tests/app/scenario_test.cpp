/*
 * Checks the reading of scenario texts without running the program. Each text goes through
 * ParseScenario, which either returns a Scenario or throws a ScenarioError. One test looks at the
 * fields a valid text fills, the other at the messages faulty texts bring, which must start with
 * the source name passed in and point to the faulty place.
 */
#include "app/sim/scenario.h"

#include <gtest/gtest.h>

namespace fetchora::simrun {
namespace {

TEST(Scenario, ReadsTheExampleOfTheFormat) {
  const Scenario sc = ParseScenario(R"({
    "start": "2015-11-20 09:00:00", "speed": 50, "until": 60000,
    "screen": {"width": 1920, "height": 1080, "dpi": 96},
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "qq": [{"account": "10001", "exe": "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 1000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice", "rect": [100, 100, 900, 700]},
      {"at": 1500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "kind": "file", "bytes": 1200,
       "transfer_ms": 2000, "result": "ok"}
    ]})",
                                    "s.json");
  EXPECT_EQ(sc.start.Year, 2015);
  // The text gives no weekday; it is worked out from the date. 20 November 2015 was a Friday,
  // which is 5 when Sunday is 0.
  EXPECT_EQ(sc.start.DayOfWeek, 5);
  EXPECT_EQ(sc.until, 60000u);
  // Stops the test here if steps are missing, since the next line indexes the third.
  ASSERT_EQ(sc.steps.size(), 3u);
  EXPECT_EQ(sc.steps[2].args["name"], "a.txt");
  EXPECT_EQ(sc.qq[0].account, "10001");
}

TEST(Scenario, NamesTheFaultAndWhereItIs) {
  struct Case {
    const char* text;
    const char* where;
  };
  // `where` is only a part of the expected message, so the rest of the wording may change. The
  // cases cover broken JSON, unknown words, missing or negative values, a rectangle with three
  // numbers and a date that does not exist, 30 February.
  const Case cases[] = {
      {"{\n  \"until\": 10,\n  \"steps\": [ }", "s.json: line 3"},
      {R"({"steps": [{"at": 5, "do": "chat.fly"}]})", "steps[0].do: unknown action \"chat.fly\""},
      {R"({"steps": [{"at": 5, "do": "launch"}, {"at": 6, "do": "chat.offer", "chat": "a"}]})",
       "steps[1]: \"chat.offer\" needs \"name\""},
      {R"({"steps": [{"at": -1, "do": "launch"}]})", "steps[0].at"},
      {R"({"steps": [{"at": 1, "do": "chat.resize", "chat": "a", "rect": [1, 2, 3]}]})", "steps[0].rect"},
      {R"({"steps": [{"at": 1, "do": "chat.offer", "chat": "a", "name": "x", "result": "maybe"}]})",
       "steps[0].result: unknown value \"maybe\""},
      {R"({"start": "2015-02-30 09:00:00"})", "start"},
      {R"({"answers": [{"contains": "x", "answer": "perhaps"}]})", "answers[0].answer"},
      {R"({"interleave_seed": -3})", "interleave_seed"},
      {R"({"steps": [{"at": 1, "do": "input.key_lag", "key": "ctrl", "ms": 5}]})",
       "steps[0].key: unknown value \"ctrl\""},
      {R"({"steps": [{"at": 1, "do": "qq.popup", "account": "1", "chat": "a"}]})",
       "steps[0]: a pop-up for a chat's offer needs the offer's \"name\""},
      {R"({"steps": [{"at": 1, "do": "qq.popup", "account": "1", "dialog_ms": -5}]})", "steps[0].dialog_ms"},
  };
  for (const Case& c : cases) {
    try {
      ParseScenario(c.text, "s.json");
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
      // A result of 0 means that the message begins with the source name, not merely that it
      // contains it.
      EXPECT_EQ(std::string(e.what()).rfind("s.json", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace fetchora::simrun
