// States of QQ in which a valid offer used to be lost, misfiled or told
// failed: each runs the whole program on the simulated desktop, and every
// offer the program means to take must end received, or failed for a reason
// of its own, told once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/report_log.h"
#include "tests/support/scenario_text.h"

namespace fetchora::simrun {
namespace {

using fetchora::testing::CountLinesWith;
using nlohmann::json;

// Builds the "files" member of the scenario with its trailing comma, so the caller must put
// another member after it. `extra` lands inside a JSON string: its line ends are written as the
// escapes \r\n, which become real ones only when the JSON is parsed, and each added setting has to
// bring its own.
std::string SettingsWithFailureLog(const std::string& extra) {
  return R"("files": {"C:\\Users\\me\\AppData\\Roaming\\Morvane\\Setting.ini":
      "[SETTING]\r\nGlobalPath=D:\\R\\\r\nckFail=1\r\n)" +
         extra + R"("},)";
}

// Wraps a case's steps in the part all cases share. The task starts at 1000 and Alice's chat opens
// at 2000, so steps of a case begin later than that. `steps` needs at least one step and no
// trailing comma, as it stands between a comma and the closing bracket; `chatOptions` must start
// with a comma, as it follows the title directly.
json RunAlice(std::uint64_t until, const std::string& settings, const std::string& steps,
              const std::string& chatOptions = "") {
  return RunScenarioText(R"({"until": )" + std::to_string(until) + R"(, "speed": 0,)" +
                         SettingsWithFailureLog(settings) +
                         R"(
    "qq": [{"account": "10001"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 100, "do": "ui.open_log", "code": "8830417"},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 2000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice")" +
                         chatOptions + R"(},
      )" + steps + R"(
    ]})");
}

// Makes one offer step of 100 bytes without a trailing comma. `name` is pasted in as JSON text, so
// a backslash in it has to be doubled.
std::string Offer(std::uint64_t at, const std::string& name, const std::string& more = "") {
  return R"({"at": )" + std::to_string(at) + R"(, "do": "chat.offer", "chat": "alice", "name": ")" + name +
         R"(", "bytes": 100)" +
         (more.find("transfer_ms") == std::string::npos ? R"(, "transfer_ms": 1000)" : "") +
         (more.empty() ? "" : ", " + more) + "}";
}

// True from the first match on: a file that arrived twice passes here too, so cases that care
// about repeats also count rows or messages.
bool Received(const json& r, const std::string& name) {
  for (const auto& f : r["chats"]["alice"]["received"])
    if (f["name"] == name) return true;
  return false;
}

// The text searched for joins the failure heading and the name over a line end, so a name counts
// only where it stands directly below that heading.
int ToldFailed(const json& r, const std::string& name) {
  return CountLinesWith(r["chats"]["alice"]["sent"], "接收文件失败:\r\n" + name);
}

// How often the chat's start messages name `name`.
int Announced(const json& r, const std::string& name) {
  int n = 0;
  for (const auto& m : r["chats"]["alice"]["sent"]) {
    const std::string text = m;
    if (text.find("接收文件开始:") == std::string::npos) continue;
    // One start message can list several offers, so each occurrence counts, not each message: two
    // offers of same.txt in one message give 2. The search moves on by the length of the name,
    // which therefore must not be empty.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + name.size()))
      ++n;
  }
  return n;
}

// Keeps the order of the records. Cases check the size with ASSERT_EQ before they index the
// result, since a lost row would leave it empty.
std::vector<json> RowsNamed(const json& r, const std::string& name) {
  std::vector<json> rows;
  for (const auto& row : r["records"])
    if (row["Name"] == name) rows.push_back(row);
  return rows;
}

// Every file on the data drive lies in the storage folder and has a received
// row; no file took a name the program refused.
void ExpectEveryFileRecorded(const json& r) {
  for (const auto& f : r["files"]) {
    const std::string path = f["path"];
    EXPECT_EQ(path.find("evil.exe"), std::string::npos) << path;
    if (path.rfind("D:\\", 0) != 0) continue;
    EXPECT_EQ(path.rfind("D:\\R\\", 0), 0u) << path;
    bool recorded = false;
    // One received row with exactly this path is enough; other rows, such as failed ones, do not
    // matter here.
    for (const auto& row : r["records"]) recorded = recorded || (row["File"] == path && row["Succed"] == 1);
    EXPECT_TRUE(recorded) << path;
  }
}

// One row of the table below. The initializers are positional, so the order of the fields matters;
// `chatOptions` comes last because its default lets most cases leave it out.
struct FaultCase {
  const char* what;
  std::uint64_t until;
  std::string settings;
  std::string steps;
  std::function<void(const json&)> expect;
  // More fields of Alice's chat.open; her window is 600 high unless they say.
  std::string chatOptions = R"(, "rect": [100, 100, 900, 700])";
};

// GoogleTest finds this by the argument's namespace and prints the case's description in place of
// the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.what;
}

// Nine long transfers fill QQ's list (in a window 560 high it shows eight
// rows whole and part of the ninth); a tenth offer lies wholly below it.
std::string LongList() {
  // The offers come 8 s apart, from 10000 to 74000, and each transfer lasts 300 s. The first can't
  // end before 310000, so the tenth, offered at 90000, has to wait over 200 s; the case runs to
  // 520000 to leave time for it.
  std::string steps;
  for (int i = 1; i <= 9; ++i) {
    steps += R"({"at": )" + std::to_string(2000 + 8000 * i) +
             R"(, "do": "chat.offer", "chat": "alice", "name": "long)" + std::to_string(i) +
             R"(.bin", "bytes": 100, "transfer_ms": 300000},)";
  }
  return steps + Offer(90000, "tenth.txt");
}

const FaultCase kCases[] = {
    {"an offer below the visible list waits until the list moves up", 520000, "", LongList(),
     [](const json& r) {
       EXPECT_TRUE(Received(r, "tenth.txt"));
       EXPECT_EQ(ToldFailed(r, "tenth.txt"), 0);
     },
     R"(, "rect": [100, 100, 900, 660])"},
    {"offers the extension filter refuses stop QQ's save-all", 120000,
     R"(ckEnableExt=1\r\nEdtEnableExt=txt\r\n)",
     Offer(2500, "a.txt") + "," + Offer(2500, "b.txt") + "," + Offer(2500, "c.txt") + "," +
         Offer(2500, "d.txt") + "," + Offer(2500, "e.txt") + "," +
         Offer(2500, R"(..\\..\\..\\Windows\\evil.exe)") + "," + Offer(2500, "CON"),
     [](const json& r) {
       // All seven offers come at the same moment, so the refused names stand in the list together
       // with these five, which must still arrive.
       for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
         EXPECT_TRUE(Received(r, name)) << name;
       ExpectEveryFileRecorded(r);
     }},
    {"two offers of one name listed for a while are announced once each", 60000, R"(CkStart=1\r\n)",
     Offer(2500, "same.txt", R"("dialog": "none")") + "," + Offer(2600, "same.txt"),
     [](const json& r) {
       EXPECT_TRUE(Received(r, "same.txt"));
       // Two is one announcement for each offer. The first offer never brings a dialog and stays
       // listed while the second is taken, so a repeat at a later scan would raise the count.
       EXPECT_EQ(Announced(r, "same.txt"), 2) << r["chats"]["alice"]["sent"];
     }},
    {"a resume held back between two transfers is announced once", 120000, R"(CkStart=1\r\n)",
     Offer(2500, "above.bin", R"("transfer_ms": 90000)") + "," +
         Offer(2600, "r.txt", R"("transfer_ms": 1000, "result": "interrupt")") + "," +
         Offer(2700, "below.bin", R"("transfer_ms": 90000)"),
     [](const json& r) {
       EXPECT_TRUE(Received(r, "r.txt"));
       // At most one announcement for the offer itself and one for its resume; a third would mean
       // that waiting between the two long transfers repeated it.
       EXPECT_LE(Announced(r, "r.txt"), 2) << r["chats"]["alice"]["sent"];
     }},
    {"a given-up offer is not announced again after the task restarts", 150000, "",
     Offer(2500, "broken.zip", R"("dialog": "none")") + R"(,
      {"at": 80000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 82000, "do": "ui.click", "control": "BtnPlan"})",
     [](const json& r) {
       // The offer has 77 s to fail before the task is stopped. Start messages are not switched on
       // in this case, so a restart that took the offer for a new one would show as a second
       // failure message or a second row.
       EXPECT_EQ(ToldFailed(r, "broken.zip"), 1);
       EXPECT_EQ(RowsNamed(r, "broken.zip").size(), 1u);
     }},
    {"a name sent again after a give-up arrives", 200000, "",
     Offer(2500, "dup.txt", R"("dialog": "none")") + "," + Offer(70000, "dup.txt"),
     [](const json& r) {
       EXPECT_TRUE(Received(r, "dup.txt"));
       // The one failure belongs to the first offer; the second, sent 67.5 s later under the same
       // name, must not inherit it.
       EXPECT_EQ(ToldFailed(r, "dup.txt"), 1);
     }},
    {"a very late dialog fails no other offer", 200000, "",
     Offer(2500, "slow.txt", R"("dialog": "late", "dialog_ms": 35000)") + "," + Offer(2600, "ok.txt"),
     [](const json& r) {
       // Only ok.txt is checked. How slow.txt ends, with its dialog 35 s late, is left open.
       EXPECT_TRUE(Received(r, "ok.txt"));
       EXPECT_EQ(ToldFailed(r, "ok.txt"), 0);
     }},
    {"a name no path can hold ends failed within the bound", 150000, "",
     Offer(2500, std::string(266, 'n') + ".txt"),
     [](const json& r) {
       // 266 letters and the extension make 270 characters, more than the 255 Windows file systems
       // allow for one name, so shortening the folder could not help.
       const std::string name = std::string(266, 'n') + ".txt";
       ASSERT_EQ(RowsNamed(r, name).size(), 1u);
       // `State` 1 marks a row that has ended, and `Succed` tells how: 1 received, 2 failed.
       EXPECT_EQ(RowsNamed(r, name)[0]["Succed"], 2);
       EXPECT_EQ(RowsNamed(r, name)[0]["State"], 1);
       EXPECT_EQ(ToldFailed(r, name), 1);
     }},
    {"the rows of a chat closed during its retries end failed", 100000, "",
     Offer(2500, "gone.txt", R"("dialog": "none")") + R"(,
      {"at": 16000, "do": "chat.close", "chat": "alice"},
      {"at": 30000, "do": "chat.open", "chat": "bob", "account": "10001", "title": "Bob", "rect": [100, 100, 900, 700]},
      {"at": 30500, "do": "chat.offer", "chat": "bob", "name": "b.txt", "bytes": 100, "transfer_ms": 1000})",
     [](const json& r) {
       // The chat closes 13.5 s after the offer, while it is still being retried. Bob's later
       // offer gives the program other work, and Alice's row must end all the same.
       ASSERT_EQ(RowsNamed(r, "gone.txt").size(), 1u);
       EXPECT_EQ(RowsNamed(r, "gone.txt")[0]["State"], 1);
       EXPECT_EQ(RowsNamed(r, "gone.txt")[0]["Succed"], 2);
     }},
    {"a busy QQ brings the all-offers dialog late: it is filled at the next scan", 300000, "",
     Offer(2500, "a.txt") + "," + Offer(2500, "b.txt") + "," + Offer(2500, "c.txt") + "," +
         Offer(2500, "d.txt") + "," + Offer(2500, "e.txt"),
     [](const json& r) {
       for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
         EXPECT_TRUE(Received(r, name)) << name;
         // The late dialog must not count as a failure either: a file that arrives after its chat
         // was told it failed would pass the check above.
         EXPECT_EQ(ToldFailed(r, name), 0) << name;
       }
     },
     R"(, "rect": [100, 100, 900, 700], "click_lag": 2500)"},
    {"the row of an offer its sender called back ends", 100000, "",
     Offer(2500, "broken.zip", R"("dialog": "none")") + R"(,
      {"at": 20000, "do": "chat.withdraw", "chat": "alice", "name": "broken.zip"})",
     [](const json& r) {
       ASSERT_EQ(RowsNamed(r, "broken.zip").size(), 1u);
       EXPECT_EQ(RowsNamed(r, "broken.zip")[0]["State"], 1);
       EXPECT_EQ(RowsNamed(r, "broken.zip")[0]["Succed"], 2);
     }},
    {"a name called back and sent again while the task was stopped arrives", 200000, "",
     Offer(2500, "dup.txt", R"("dialog": "none")") + R"(,
      {"at": 70000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 70100, "do": "chat.withdraw", "chat": "alice", "name": "dup.txt"},
      )" +
         Offer(70300, "dup.txt") + R"(,
      {"at": 70800, "do": "ui.click", "control": "BtnPlan"})",
     [](const json& r) {
       // The withdrawal and the new offer both fall between the stop at 70000 and the start at
       // 70800, so no scan of a running task sees the list without the name.
       EXPECT_TRUE(Received(r, "dup.txt"));
       EXPECT_EQ(ToldFailed(r, "dup.txt"), 1);
     }},
    {"a busy QQ's late dialog is filled without a click that would land on its transfer", 120000, "",
     Offer(2500, "late.zip", R"("dialog": "late", "dialog_ms": 7000, "transfer_ms": 5000)") + "," +
         Offer(2510, "next.txt", R"("transfer_ms": 60000)"),
     [](const json& r) {
       EXPECT_TRUE(Received(r, "late.zip"));
       EXPECT_TRUE(Received(r, "next.txt"));
     },
     R"(, "rect": [100, 100, 900, 700], "click_lag": 1000)"},
    {"a failed transfer beside a listed offer of its name that is never saved ends", 150000, "",
     Offer(2500, "x.txt", R"("result": "fail", "transfer_ms": 3000)") + "," +
         Offer(12000, "x.txt", R"("dialog": "none")"),
     [](const json& r) {
       // Two rows share the name, one from the transfer that failed and one from the offer without
       // a dialog. Both must end, so neither may wait for the other.
       ASSERT_EQ(RowsNamed(r, "x.txt").size(), 2u);
       for (const json& row : RowsNamed(r, "x.txt")) {
         EXPECT_EQ(row["State"], 1) << row;
         EXPECT_EQ(row["Succed"], 2) << row;
       }
     }},
    {"offers whose dialogs QQ opens under another window do not excuse each other for ever", 240000, "",
     Offer(2500, "a.7z", R"("dialog": "other_owner")") + "," +
         Offer(2510, "b.docx", R"("dialog": "other_owner")") + "," +
         Offer(10000, "c.zip", R"("dialog": "none")"),
     [](const json& r) {
       // None of the three can be saved, so each row must reach its own end; one left open would
       // keep `State` from being 1 when the run stops.
       for (const char* name : {"a.7z", "b.docx", "c.zip"}) {
         ASSERT_EQ(RowsNamed(r, name).size(), 1u) << name;
         EXPECT_EQ(RowsNamed(r, name)[0]["State"], 1) << name;
         EXPECT_EQ(RowsNamed(r, name)[0]["Succed"], 2) << name;
       }
     }},
    {"an offer the filter refuses does not hold the chat open", 120000,
     R"(ckEnableExt=1\r\nEdtEnableExt=txt\r\nckEnd=1\r\nCkFinishFile=2\r\n)",
     Offer(2500, "a.txt") + "," + Offer(2500, "x.exe"),
     [](const json& r) {
       EXPECT_TRUE(Received(r, "a.txt"));
       // No step closes the chat, so a time here means the program closed it, although x.exe was
       // never taken.
       EXPECT_FALSE(r["chats"]["alice"]["closed_at"].is_null());
     }},
};

class SaveStageFaults : public ::testing::TestWithParam<FaultCase> {};

// The errors are checked with EXPECT, so the case's own checks still run and show what else went
// wrong.
TEST_P(SaveStageFaults, EveryOfferEndsAsItShould) {
  const FaultCase& c = GetParam();
  const json r = RunAlice(c.until, c.settings, c.steps, c.chatOptions);
  EXPECT_TRUE(r["errors"].empty()) << r["errors"];
  c.expect(r);
}

// Tests are numbered by their place in the table, so a case inserted in the middle shifts the
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(States, SaveStageFaults, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace fetchora::simrun
