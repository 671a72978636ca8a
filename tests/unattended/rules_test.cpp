/*
 * Checks the small rules behind the unattended features without the simulated program: idle time
 * from two tick counts, reading a number from a field, filtering typed keys, and the order in
 * which a shutdown is requested. The first three are plain functions run through tables.
 * RequestShutdown gets a ShutdownSystem, which answers as the case says and logs the calls that
 * matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/codes.h"
#include "unattended/idle_rules.h"
#include "unattended/shutdown_sequence.h"

namespace fetchora::unattended {
namespace {

TEST(IdleSeconds, CountsWholeSecondsAcrossTheWrapOfTheTickCounter) {
  struct Case {
    std::uint32_t now, last, seconds;
  };
  // The first two rows lie on either side of a full second: 359,999 ms gives 359 and 360,000 ms
  // gives 360. In the third the 32-bit difference is 500 + 1000 = 1500 ms, so 1. In the fourth it
  // is 358,000 + 2000 = 360,000 ms, so 360.
  const Case cases[] = {
      {361'499, 1'500, 359},
      {361'500, 1'500, 360},
      {500, 0xFFFF'FC18u, 1},                // last input 1000 ms before the wrap
      {358'000, 0xFFFF'FC18u - 1'000, 360},  // six minutes across the wrap
  };
  for (const Case& c : cases) EXPECT_EQ(IdleSeconds(c.now, c.last), c.seconds) << c.now << " " << c.last;
}

TEST(IntOr, TakesOnlyAWholeDecimalNumber) {
  struct Case {
    const char* text;
    int value;
  };
  // "0" has to come out as 0 and not as the fallback 5. One stray character, even a space at the
  // end, makes the whole text count as no number.
  const Case cases[] = {{"6", 6}, {"12", 12}, {"0", 0}, {"", 5}, {"6 ", 5}, {"a", 5}, {"1a", 5}};
  for (const Case& c : cases) EXPECT_EQ(IntOr(c.text, 5), c.value) << '"' << c.text << '"';
}

TEST(KeepDigitsAndBackspace, DropsEveryOtherKey) {
  for (const char* kept : {"0", "9", "\b"}) {
    std::string key = kept;
    KeepDigitsAndBackspace(key);
    EXPECT_EQ(key, kept);
  }
  // The key is changed in place, and an empty string means it was dropped. "12" goes too, although
  // both characters are digits: a key is a single character.
  for (const char* dropped : {"a", " ", "-", "五", "12"}) {
    std::string key = dropped;
    KeepDigitsAndBackspace(key);
    EXPECT_EQ(key, "") << dropped;
  }
}

// A system that only answers the shutdown and the shell.
class ShutdownSystem : public platform::ISystem {
 public:
  // The answers to give, set by the test before the call; the two lists below log what was asked
  // for.
  bool exitOk = true;
  bool shellOk = true;
  std::vector<std::uint32_t> exits;
  std::vector<std::string> shell;

  bool exitWindows(std::uint32_t flags) override {
    exits.push_back(flags);
    return exitOk;
  }
  bool shellExecute(platform::Hwnd, const std::string& verb, const std::string& file,
                    const std::string& params, const std::string&, int show) override {
    // Joined into one string so that a case can compare the whole command at once; the window and
    // the folder are left out.
    shell.push_back(verb + "|" + file + "|" + params + "|" + std::to_string(show));
    return shellOk;
  }
  // From here on the answers are neutral ones to complete the interface. exitProcess may not
  // return, so it aborts the test run if it is reached.
  platform::ProcessId currentProcessId() override { return 1; }
  std::string ownImagePath() override { return {}; }
  std::optional<std::string> processImagePath(platform::ProcessId) override { return {}; }
  std::optional<std::vector<platform::ProcessEntry>> processList() override { return {}; }
  std::unique_ptr<platform::IModule> loadLibrary(const std::string&) override { return nullptr; }
  std::unique_ptr<platform::INamedMutex> createNamedMutex(const std::string&) override { return nullptr; }
  bool enablePrivilege(const std::string&) override { return true; }
  [[noreturn]] void exitProcess(int) override { std::abort(); }
  std::optional<std::string> environment(const std::string&) override { return {}; }
  std::string specialFolderPath(int) override { return {}; }
  std::string utf8ToAnsi(const std::string& s) override { return s; }
  std::string ansiToUtf8(const std::string& s) override { return s; }
  std::string codePageToUtf8(unsigned, const std::string& bytes) override { return bytes; }
  std::string longTimeFormat() override { return "H:mm:ss"; }
};

TEST(RequestShutdown, FallsBackToTheShutdownCommandOnlyWhenWindowsRefuses) {
  struct Case {
    bool exitOk, shellOk;
    std::vector<std::string> shell;
    bool requested;
  };
  const std::string command = "Open|shutdown|-s -t 2|0";
  // When Windows accepts, the shell log stays empty. When it refuses, the command runs once, and
  // its own success decides the result.
  const Case cases[] = {
      {true, true, {}, true},
      {false, true, {command}, true},
      {false, false, {command}, false},
  };
  for (const Case& c : cases) {
    ShutdownSystem sys;
    sys.exitOk = c.exitOk;
    sys.shellOk = c.shellOk;
    EXPECT_EQ(RequestShutdown(sys), c.requested);
    // One request in each case: a refusal is not followed by a second try with other flags.
    EXPECT_EQ(sys.exits, std::vector<std::uint32_t>{9u});  // shut down and power off
    EXPECT_EQ(sys.shell, c.shell);
  }
}

}  // namespace
}  // namespace fetchora::unattended
