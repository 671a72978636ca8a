/*
 * Checks how the program enters itself under the Windows Run key, takes itself out again, and what
 * it tells the user about it. One table drives ApplyAutoRun on a simulated registry with recorded
 * message boxes, and a second one checks RunsProgram, which judges whether a Run value's data
 * names this program. The two ProgramOnSim tests take the whole way through the user interface:
 * after boot they queue clicks and registry reads at given milliseconds, runTo carries them out,
 * and the values caught on the way are compared at the end.
 */
#include "unattended/auto_run.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/codes.h"
#include "platform/sim/sim_registry.h"
#include "tests/support/program_on_sim.h"

namespace fetchora::unattended {
namespace {

using platform::Hive;

// The path has a space in it, so as a command line without quotes it could also be read as
// C:\Program.exe. That is why a tick has to leave the quoted form even where the bare one stood
// before.
constexpr const char* kPath = "C:\\Program Files\\Fetchora\\Fetchora.exe";
constexpr const char* kQuoted = "\"C:\\Program Files\\Fetchora\\Fetchora.exe\"";

// Message boxes answered at once; every one is kept.
class RecordedBoxes : public platform::IUserDialogs {
 public:
  // In the order the boxes came, so that a test can tell the notice before the change from the
  // outcome after it.
  std::vector<std::string> texts;
  int messageBox(platform::Hwnd, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override {
    // Checked inside the call, so a wrong caption or icon fails in whichever case brings up the
    // box.
    EXPECT_EQ(caption, "Morvane软件");
    EXPECT_EQ(flags, platform::mb::kIconWarning);
    texts.push_back(text);
    return platform::mb::kIdOk;
  }
  // This and the two dialogs below answer with no value, as if the user had cancelled.
  std::optional<platform::SaveDialogResult> saveFile(platform::Hwnd, const std::string&,
                                                     const std::vector<platform::FileFilter>&,
                                                     const std::string&, const std::string&) override {
    return {};
  }
  std::optional<std::string> browseFolder(platform::Hwnd, const std::string&, const std::string&) override {
    return {};
  }
  std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
};

// The user's own Run key takes the value; an older copy's value under
// HKLM goes when the user unticks and the rights allow it. The registry is
// a standard user's unless the case says administrator.
TEST(ApplyAutoRun, WritesOrRemovesTheRunValueAndSaysHowItWent) {
  // In the optional fields nullopt stands for "no such value". The first pair is the user's own
  // value under HKCU, the machine pair the one under HKLM. The last three fields have defaults, so
  // a row that leaves them out also expects HKLM to end up without a value.
  struct Case {
    const char* name;
    bool keyExists;
    std::optional<std::string> before;
    bool ticked;
    std::optional<std::string> after;
    const char* outcome;
    std::optional<std::string> machineBefore = std::nullopt;
    bool administrator = false;
    std::optional<std::string> machineAfter = std::nullopt;
  };
  // Example: "clear with an older copy's value, standard user" starts with kPath under HKLM alone.
  // It cannot be removed, so it is still there afterwards and the outcome is kAutoRunOldValueLeft.
  // The same leftover beside a tick gives kAutoRunDone, since the user's value was written. With
  // administrator rights a tick removes the HKLM value too, even one that names another path.
  const Case cases[] = {
      {"tick", true, std::nullopt, true, kQuoted, kAutoRunDone},
      {"tick over an old path", true, "D:\\old\\Fetchora.exe", true, kQuoted, kAutoRunDone},
      {"tick over the bare path", true, kPath, true, kQuoted, kAutoRunDone},
      {"clear", true, kQuoted, false, std::nullopt, kAutoRunDone},
      {"clear the bare path", true, kPath, false, std::nullopt, kAutoRunDone},
      {"clear with no value", true, std::nullopt, false, std::nullopt, kAutoRunDone},
      {"tick with no Run key yet", false, std::nullopt, true, kQuoted, kAutoRunDone},
      {"clear with an older copy's value, standard user", true, std::nullopt, false, std::nullopt,
       kAutoRunOldValueLeft, kPath, false, kPath},
      {"clear with an older copy's value, administrator", true, kQuoted, false, std::nullopt, kAutoRunDone,
       kPath, true, std::nullopt},
      {"tick beside an older copy's value, standard user", true, std::nullopt, true, kQuoted, kAutoRunDone,
       kPath, false, kPath},
      {"tick beside an older copy's value, administrator", true, std::nullopt, true, kQuoted, kAutoRunDone,
       "D:\\old\\Fetchora.exe", true, std::nullopt},
  };
  for (const Case& c : cases) {
    sim::SimRegistry reg;
    reg.createKey(Hive::LocalMachine, kRunKey);
    // Left out for "tick with no Run key yet", where ApplyAutoRun has to bring about the key as
    // well as the value.
    if (c.keyExists) reg.createKey(Hive::CurrentUser, kRunKey);
    if (c.before) reg.seedString(Hive::CurrentUser, kRunKey, kRunValueName, *c.before);
    if (c.machineBefore) reg.seedString(Hive::LocalMachine, kRunKey, kRunValueName, *c.machineBefore);
    reg.setAdministrator(c.administrator);
    RecordedBoxes boxes;
    // The path goes in bare; the quotes that the table expects are added by ApplyAutoRun.
    ApplyAutoRun(reg, boxes, {c.ticked, kPath, 0});
    EXPECT_EQ(reg.readString(Hive::CurrentUser, kRunKey, kRunValueName), c.after) << c.name;
    EXPECT_EQ(reg.readString(Hive::LocalMachine, kRunKey, kRunValueName), c.machineAfter) << c.name;
    // Comparing the whole list also catches a box too many or the two in the wrong order.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{kAutoRunNotice, c.outcome})) << c.name;
  }
}

TEST(RunsProgram, AcceptsTheQuotedAndTheBarePathOfThisProgramOnly) {
  struct Case {
    std::string data;
    bool runs;
  };
  // Letter case and a space after the closing quote make no difference. An opening quote without
  // its closing one is refused, and so is C:\Program.exe, the first piece of the bare path when it
  // is cut at the space.
  const Case cases[] = {
      {kQuoted, true},
      {kPath, true},
      {"\"c:\\program files\\fetchora\\FETCHORA.EXE\"", true},
      {"\"C:\\Program Files\\Fetchora\\Fetchora.exe\" ", true},
      {"C:\\Program.exe", false},
      {"\"D:\\old\\Fetchora.exe\"", false},
      {"\"C:\\Program Files\\Fetchora\\Fetchora.exe", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RunsProgram(c.data, kPath), c.runs) << c.data;
}

using testing::ProgramOnSim;

TEST_F(ProgramOnSim, RestoredAutoRunBoxTouchesNothingOnlyTheUsersClicksDo) {
  boot({2015, 11, 20, 9, 0, 0, 0, 5});
  desk().putFile(testing::kSettingsFile, "[SETTING]\r\nckAutoRun=1\r\n");
  // Filled by reference while runTo runs, so they have to live in the test body and hold nothing
  // useful before it returns.
  std::optional<std::string> afterLoad, afterClear, afterTick;
  auto value = [this] { return desk().registry().readString(Hive::CurrentUser, kRunKey, kRunValueName); };
  // Half a second before the first click, so a value found here could come from loading the
  // settings alone.
  at(500, [&] { afterLoad = value(); });
  // The box was restored ticked, so this click clears it. Had the setting not been loaded, the
  // click would tick the box and afterClear would hold the quoted path.
  ui(1000, [this](app::Program& p) { p.main().form().userClick(control(p, "ckAutoRun")); });
  at(5000, [&] { afterClear = value(); });
  ui(6000, [this](app::Program& p) { p.main().form().userClick(control(p, "ckAutoRun")); });
  at(10000, [&] { afterTick = value(); });
  runTo(11000);
  EXPECT_EQ(afterLoad, std::nullopt);
  EXPECT_EQ(afterClear, std::nullopt);
  EXPECT_EQ(afterTick, kQuoted);
  std::vector<std::string> texts;
  for (const sim::DialogRecord& d : boxes("Morvane软件")) texts.push_back(d.text);
  // Two boxes for each of the two clicks, and none for the restored tick.
  EXPECT_EQ(texts, (std::vector<std::string>{kAutoRunNotice, kAutoRunDone, kAutoRunNotice, kAutoRunDone}));
}

// A standard user (the program's per-user install runs without
// administrator rights): ticking writes the user's own Run value and says
// it worked; unticking removes it, and an older copy's value under HKLM,
// which only an administrator can remove, is reported, not passed over.
TEST_F(ProgramOnSim, AStandardUserStartsWithWindowsThroughTheirOwnRunKey) {
  boot({2015, 11, 20, 9, 0, 0, 0, 5});
  std::optional<std::string> afterTick, afterClear, machineAfterClear;
  auto user = [this] { return desk().registry().readString(Hive::CurrentUser, kRunKey, kRunValueName); };
  ui(1000, [this](app::Program& p) { p.main().form().userClick(control(p, "ckAutoRun")); });
  // The older copy's value is put in after the tick has been read and before the second click, so
  // the tick meets a clean HKLM and the untick meets the leftover.
  at(5000, [&] {
    afterTick = user();
    desk().simRegistry().seedString(Hive::LocalMachine, kRunKey, kRunValueName, kPath);
  });
  ui(6000, [this](app::Program& p) { p.main().form().userClick(control(p, "ckAutoRun")); });
  at(10000, [&] {
    afterClear = user();
    machineAfterClear = desk().registry().readString(Hive::LocalMachine, kRunKey, kRunValueName);
  });
  runTo(11000);
  EXPECT_EQ(afterTick, kQuoted);
  EXPECT_EQ(afterClear, std::nullopt);
  // The untick took the user's value and left this one as it was, which is what the last box
  // reports.
  EXPECT_EQ(machineAfterClear, kPath);
  std::vector<std::string> texts;
  for (const sim::DialogRecord& d : boxes("Morvane软件")) texts.push_back(d.text);
  EXPECT_EQ(texts,
            (std::vector<std::string>{kAutoRunNotice, kAutoRunDone, kAutoRunNotice, kAutoRunOldValueLeft}));
}

}  // namespace
}  // namespace fetchora::unattended
