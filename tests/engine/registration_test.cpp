#include "engine/registration.h"

#include <gtest/gtest.h>

#include <optional>

#include "chat_desktop.h"
#include "fake_platform.h"
#include "store/sqlite_connection.h"

namespace fetchora::engine {
namespace {

using store::state::kClosed;
using store::state::kRecorded;
using store::state::kSaving;
using store::succed::kFailed;
using store::succed::kReceived;
using store::succed::kUndecided;

constexpr platform::Hwnd kChat = 0x1001;
constexpr platform::Hwnd kOtherChat = 0x1002;
constexpr const char* kDataFolder = "C:\\Users\\tester\\AppData\\Roaming\\Morvane\\";

// The record store's test platform with a desktop of windows added.
struct Desktop : store::testing::FakePlatform {
  testing::FakeWindows windows_;
  platform::IWindows& windows() override { return windows_; }
};

struct Row {
  std::int32_t id;
  int state;
  int succed;
  std::string name;
  std::string file;
  std::string nick;
  std::string qq;
  std::int64_t handle;
  std::string date;
};

class RegistrationTest : public ::testing::Test {
 protected:
  RegistrationTest() {
    // The chat window (class, title, account lookup) and, behind it, the
    // exchange window of the same QQ process that names the account.
    os.windows_.zOrder = {
        {kChat, "TXGuiFoundation", "Alice", 7, {100, 50, 900, 650}},
        {kOtherChat, "TXGuiFoundation", "Bob", 7, {0, 0, 800, 600}},
        {0x2001, "TXGuiFoundation", "qqexchangewnd_shortcut_prefix_10001", 7, {}},
    };
    node->where = {300, 400, 60, 20};
    gcf.SavePath = "D:\\Filexxx\\<日期>\\<昵称>\\";
    os.clock_.set(2015, 11, 20, 9, 5, 7);
    db.OpenDatabase();
    rt.log.attach(&panes);
  }
  ~RegistrationTest() override { rt.log.detach(); }

  int offer(const std::string& name, const std::string& action = "另存为", int isXuchuan = 0,
            platform::Hwnd chat = kChat) {
    core::TWinInfo info;
    info.H = chat;
    info.N = os.windows_.windowText(chat, 259);
    info.C = "TXGuiFoundation";
    return AddRevArray(ctx, info, node, platform::AccVariant::integer(3), name, action, isXuchuan);
  }

  // A row that went as far as (state, succed).
  std::int32_t addRow(int state, int succed, const std::string& name, platform::Hwnd handle = kChat,
                      const std::string& qq = "10001", const std::string& file = "") {
    const std::int32_t id = db.RecordOffer({handle, qq, "Alice", name});
    if (state == kRecorded) return id;
    db.MarkSaving(id, "D:\\in", file.empty() ? "D:\\in\\" + name : file);
    if (succed != kUndecided) db.SetOutcome(id, succed);
    if (state == kClosed) db.CloseRows({id});
    return id;
  }

  std::vector<Row> rows() {
    store::Connection raw(os.files_.nativePath(db.filePath()), "qmtv");
    store::Statement q(raw, "SELECT ID,State,Succed,Name,File,Nick,QQ,Handle,iDate FROM RevFile ORDER BY ID");
    std::vector<Row> out;
    while (q.step()) {
      out.push_back({static_cast<std::int32_t>(q.integer(0)), static_cast<int>(q.integer(1)),
                     static_cast<int>(q.integer(2)), q.text(3), q.text(4), q.text(5), q.text(6), q.integer(7),
                     q.text(8)});
    }
    return out;
  }
  std::optional<Row> rowById(std::int32_t id) {
    for (const Row& r : rows()) {
      if (r.id == id) return r;
    }
    return std::nullopt;
  }
  std::vector<std::string> channel0() {
    std::vector<std::string> out;
    for (const auto& [channel, text] : panes.lines) {
      if (channel == 0) out.push_back(text);
    }
    return out;
  }

  Desktop os;
  core::Runtime rt{os};
  testing::RecordedPanes panes;
  store::RecordStore db{os, kDataFolder};
  core::TGlobalConfig gcf;
  std::vector<core::TSaveFile> WtFile;
  bool HasFile = false;
  RegistrationContext ctx{rt, gcf, db, WtFile, HasFile};
  std::shared_ptr<testing::ActionNode> node = std::make_shared<testing::ActionNode>();
};

TEST_F(RegistrationTest, NewOfferIsRecordedAndListedForTheSaveStage) {
  EXPECT_EQ(offer("a.txt"), 1);

  EXPECT_TRUE(HasFile);
  ASSERT_EQ(WtFile.size(), 1u);
  const core::TSaveFile& item = WtFile[0];
  EXPECT_EQ(item.txHwd, kChat);
  EXPECT_EQ(item.QQ, "10001");
  EXPECT_EQ(item.RevFile, "a.txt");
  EXPECT_EQ(item.Action, "另存为");
  EXPECT_EQ(item.Nick, "Alice");
  EXPECT_EQ(item.SavePath, gcf.SavePath);
  EXPECT_EQ(item.SaveFile, "");
  EXPECT_FALSE(item.isFile);
  EXPECT_EQ(item.State, 0);

  const std::vector<Row> all = rows();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(item.ID, all[0].id);
  EXPECT_NE(item.ID, 0);
  EXPECT_EQ(all[0].state, kRecorded);
  EXPECT_EQ(all[0].succed, kUndecided);
  EXPECT_EQ(all[0].name, "a.txt");
  EXPECT_EQ(all[0].nick, "Alice");
  EXPECT_EQ(all[0].qq, "10001");
  EXPECT_EQ(all[0].handle, static_cast<std::int64_t>(kChat));
  EXPECT_EQ(all[0].date, "2015-11-20 09:05:07");
  EXPECT_EQ(channel0(), std::vector<std::string>{"  RevFile:AddRev:::Alice||另存为||a.txt"});
}

TEST_F(RegistrationTest, ActionPointIsRelativeToTheWindowsOuterRectangleNow) {
  core::TWinInfo stale;  // the snapshot of the request, taken before the window moved
  stale.H = kChat;
  stale.N = "Alice";
  stale.R = {0, 0, 800, 600};
  AddRevArray(ctx, stale, node, platform::AccVariant::integer(3), "a.txt", "另存为", 0);
  ASSERT_EQ(WtFile.size(), 1u);
  EXPECT_EQ(WtFile[0].ActPoint, (platform::Point{200, 350}));
}

struct EarlierRow {
  const char* what;
  int state;
  int succed;
  platform::Hwnd handle;
  const char* name;
  bool repeat;  // the offer counts as shown before and the row gives way
};

class RepeatedOfferTest : public RegistrationTest, public ::testing::WithParamInterface<EarlierRow> {};

TEST_P(RepeatedOfferTest, OnlyAnUnfinishedRowOfTheSameWindowAndNameGivesWay) {
  const EarlierRow& c = GetParam();
  const std::int32_t earlier = addRow(c.state, c.succed, c.name, c.handle);

  offer("a.txt");

  ASSERT_EQ(WtFile.size(), 1u);
  EXPECT_EQ(WtFile[0].State, c.repeat ? 1 : 0);
  EXPECT_EQ(rows().size(), c.repeat ? 1u : 2u);
  if (!c.repeat) {
    EXPECT_EQ(rowById(earlier)->state, c.state);
    EXPECT_EQ(rowById(earlier)->succed, c.succed);
  }
  const std::optional<Row> fresh = rowById(WtFile[0].ID);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->state, kRecorded);
  EXPECT_EQ(fresh->succed, kUndecided);
  EXPECT_EQ(fresh->name, "a.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedOfferTest,
    ::testing::Values(EarlierRow{"Recorded", kRecorded, kUndecided, kChat, "a.txt", true},
                      // A saving row's transfer may still run: a second offer of the name
                      // is a file of its own.
                      EarlierRow{"Saving", kSaving, kUndecided, kChat, "a.txt", false},
                      EarlierRow{"ClosedUndecided", kClosed, kUndecided, kChat, "a.txt", false},
                      EarlierRow{"Received", kClosed, kReceived, kChat, "a.txt", false},
                      EarlierRow{"ClosedFailed", kClosed, kFailed, kChat, "a.txt", false},
                      EarlierRow{"SavingReceived", kSaving, kReceived, kChat, "a.txt", false},
                      EarlierRow{"SavingFailed", kSaving, kFailed, kChat, "a.txt", false},
                      EarlierRow{"OtherWindow", kRecorded, kUndecided, kOtherChat, "a.txt", false},
                      EarlierRow{"OtherName", kRecorded, kUndecided, kChat, "b.txt", false}),
    [](const auto& info) { return std::string(info.param.what); });

// Two offers of one name listed in one scan are two files: the second does
// not take the first one's row, and both are announced.
TEST_F(RegistrationTest, TwoOffersOfOneNameInOneScanKeepARowEach) {
  offer("a.txt");
  offer("a.txt");
  ASSERT_EQ(WtFile.size(), 2u);
  EXPECT_NE(WtFile[0].ID, WtFile[1].ID);
  EXPECT_EQ(WtFile[1].State, 0);
  EXPECT_TRUE(rowById(WtFile[0].ID));
  EXPECT_TRUE(rowById(WtFile[1].ID));
  // The next scan sees both again: the earlier rows give way to two new ones.
  WtFile.clear();
  offer("a.txt");
  offer("a.txt");
  EXPECT_EQ(WtFile[0].State, 1);
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(RegistrationTest, ResumeReopensTheNewestFailedRowOfTheAccountAndName) {
  const std::int32_t older = addRow(kClosed, kFailed, "a.txt", kChat, "10001", "D:\\in\\a.txt");
  const std::int32_t newer = addRow(kClosed, kFailed, "a.txt", kOtherChat, "10001", "D:\\in\\a(1).txt");
  addRow(kClosed, kFailed, "a.txt", kChat, "20002", "D:\\other\\a.txt");
  addRow(kClosed, kFailed, "b.txt", kChat, "10001", "D:\\in\\b.txt");

  offer("a.txt", "继续接收", 1);

  ASSERT_EQ(WtFile.size(), 1u);
  EXPECT_EQ(WtFile[0].ID, newer);
  EXPECT_EQ(WtFile[0].SaveFile, "D:\\in\\a(1).txt");
  EXPECT_EQ(WtFile[0].Action, "继续接收");
  EXPECT_EQ(rowById(newer)->state, kSaving);
  EXPECT_EQ(rowById(newer)->succed, kUndecided);
  EXPECT_EQ(rowById(newer)->handle, static_cast<std::int64_t>(kChat))
      << "follows the window that offers the resume";
  EXPECT_EQ(rowById(older)->state, kClosed);
  EXPECT_EQ(rowById(older)->succed, kFailed);
  EXPECT_EQ(channel0().back(), "  /续传");
}

struct NoEarlierAttempt {
  const char* what;
  int state;
  int succed;
  const char* qq;
  const char* file;
};

class ResumeWithoutEarlierRowTest : public RegistrationTest,
                                    public ::testing::WithParamInterface<NoEarlierAttempt> {};

TEST_P(ResumeWithoutEarlierRowTest, GetsIdZeroAndStillJoinsTheScan) {
  const NoEarlierAttempt& c = GetParam();
  addRow(c.state, c.succed, "a.txt", kChat, c.qq, c.file);
  const std::vector<Row> before = rows();

  offer("a.txt", "继续接收", 1);

  ASSERT_EQ(WtFile.size(), 1u);
  EXPECT_EQ(WtFile[0].ID, 0);
  EXPECT_EQ(WtFile[0].SaveFile, "");
  const std::vector<Row> after = rows();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].state, before[0].state);
  EXPECT_EQ(after[0].succed, before[0].succed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeWithoutEarlierRowTest,
                         ::testing::Values(NoEarlierAttempt{"Received", kClosed, kReceived, "10001", ""},
                                           NoEarlierAttempt{"FailedButOpen", kSaving, kFailed, "10001", ""},
                                           NoEarlierAttempt{"OtherAccount", kClosed, kFailed, "20002", ""},
                                           NoEarlierAttempt{"NeverSaved", kRecorded, kUndecided, "10001",
                                                            ""}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(RegistrationTest, FailedRowWithoutFileIsNoEarlierAttempt) {
  const std::int32_t id = db.RecordOffer({kChat, "10001", "Alice", "a.txt"});
  db.SetOutcome(id, kFailed);
  db.CloseRows({id});

  offer("a.txt", "继续接收", 1);

  ASSERT_EQ(WtFile.size(), 1u);
  EXPECT_EQ(WtFile[0].ID, 0);
  EXPECT_EQ(rowById(id)->state, kClosed);
}

struct NickCase {
  const char* title;
  const char* savePath;
  bool warned;
};

class EmptyNickTest : public RegistrationTest, public ::testing::WithParamInterface<NickCase> {};

TEST_P(EmptyNickTest, WarnsWhenTheFolderNeedsTheNicknameAndGoesOn) {
  os.windows_.zOrder[0].title = GetParam().title;
  gcf.SavePath = GetParam().savePath;

  offer("a.txt");

  const std::string nick = GetParam().title;
  const std::string warning = "  RevFile:AddRev:::[" + nick + "]||昵称作为路径不能为空";
  const std::vector<std::string> lines = channel0();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), GetParam().warned ? 1 : 0);
  ASSERT_EQ(WtFile.size(), 1u);
  EXPECT_EQ(WtFile[0].Nick, nick);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyNickTest,
                         ::testing::Values(NickCase{"", "D:\\F\\<日期>\\<昵称>\\", true},
                                           NickCase{" \t", "D:\\F\\<昵称>\\", true},
                                           NickCase{"", "D:\\F\\<日期>\\", false},
                                           NickCase{"Alice", "D:\\F\\<昵称>\\", false}));

TEST_F(RegistrationTest, ClosedDatabaseRecordsAndListsNothing) {
  db.close();
  EXPECT_EQ(offer("a.txt"), 1);
  EXPECT_TRUE(HasFile);
  EXPECT_TRUE(WtFile.empty());
}

TEST_F(RegistrationTest, UnreadableActionNodeFailsBeforeAnythingIsRecorded) {
  node->locationResult = platform::hr::kRpcDisconnected;
  EXPECT_THROW(offer("a.txt"), std::runtime_error);
  EXPECT_TRUE(WtFile.empty());
  EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace fetchora::engine
