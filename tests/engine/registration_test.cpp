/*
 * Checks how one offer found in a chat window becomes a database row and an entry in the list for
 * the save stage. The fixture opens two simulated chats, and registering() supplies the runtime,
 * the record store and a context over WtFile and HasFile; offer() and addRev() then pass a window
 * snapshot and an action node to AddRevArray. Tests compare the listed entry with the rows read
 * back from the database file. The helpers that use the runtime, store or context work only inside
 * a registering() body. Entries in WtFile pile up over the offers of a test until it clears them.
 */
#include "engine/registration.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine_fixture.h"
#include "platform/codes.h"
#include "store/sqlite_connection.h"

namespace fetchora::engine {
namespace {

using store::state::kClosed;
using store::state::kRecorded;
using store::state::kSaving;
using store::succed::kFailed;
using store::succed::kReceived;
using store::succed::kUndecided;

// Which chat window a row or an offer belongs to.
enum Window { kChat, kOtherChat };

// One RevFile row as rows() reads it. The fields stand in the order of the SELECT's columns, since
// the rows are built by position.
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

class RegistrationTest : public testing::EngineFixture {
 protected:
  // The order of chats_ must match the Window enumerators, which serve as indexes into it.
  RegistrationTest() {
    // The chat window (class, title, account lookup) and another one of the
    // same QQ client, whose hidden exchange window names the account.
    chats_ = {&openAt("Alice", {100, 50, 900, 650}), &openAt("Bob", {0, 0, 800, 600})};
    gcf.SavePath = "D:\\Filexxx\\<日期>\\<昵称>\\";
  }

  // A chat window whose client shows one "另存为" at (300, 400) on the screen
  // while the window lies at (100, 50).
  sim::QqChat& openAt(const std::string& title, platform::Rect r) {
    // The button's rectangle is given relative to the window: 100 + 200 and 50 + 350 put it at
    // (300, 400) on the screen for the first chat. The second chat lies at (0, 0), so there it is
    // at (200, 350).
    sim::ChatSpec setup = chatSpec(title);
    setup.rect = r;
    setup.tree = given(
        sim::accObject(title, 10, {0, 0, r.width(), r.height()},
                       {sim::accElement("另存为", platform::acc::kRolePushButton, {200, 350, 260, 370})}));
    return openChat(setup);
  }

  // Runs `body` on the program's UI thread at 2015-11-20 09:05:07, with the
  // registration context of one scan.
  void registering(const std::function<void()>& body) {
    run([&](core::Runtime& rt, store::RecordStore& db) {
      // Adds 5 minutes and 7 seconds (307,000 ms) to a simulated clock that starts at 09:00:00,
      // which gives the 09:05:07 expected in the row's date.
      rt.os.clock().sleep(5 * 60'000 + 7'000);
      rt_ = &rt;
      db_ = &db;
      RegistrationContext context{rt, rt.GCF, db, WtFile, HasFile};
      ctx_ = &context;
      body();
      // The context is a local of this lambda, so the pointer is dropped before it dies. A failed
      // ASSERT in the body returns from the body only and still gets here.
      ctx_ = nullptr;
    });
  }

  platform::Hwnd handle(Window w) const { return chats_[w]->handle(); }
  sim::QqChat& chat(Window w) { return *chats_[w]; }
  store::RecordStore& db() { return *db_; }

  // The "另存为" node of the window's client object.
  struct Action {
    std::shared_ptr<platform::IAccObject> object;
    // Child ids count from 1, and the button is the first and only child of the client object.
    platform::AccVariant child = platform::AccVariant::integer(1);
  };
  Action actionOf(Window w) {
    Action a;
    EXPECT_EQ(rt_->os.accessibility().objectFromWindow(handle(w), platform::acc::kObjIdClient, a.object),
              platform::hr::kOk);
    return a;
  }

  // Takes the title and handle afresh on each call, so a title changed by a test shows up in the
  // next offer. The rectangle is left at its default.
  core::TWinInfo infoOf(Window w) {
    core::TWinInfo info;
    info.H = handle(w);
    info.N = rt_->os.windows().windowText(handle(w), 259);
    info.C = "TXGuiFoundation";
    return info;
  }

  // Registers an offer as a scan would, with the snapshot and node read at this moment. A resume
  // needs both the action text and isXuchuan = 1.
  int offer(const std::string& name, const std::string& action = "另存为", int isXuchuan = 0,
            Window w = kChat) {
    return addRev(infoOf(w), actionOf(w), name, action, isXuchuan);
  }
  // Takes the snapshot and node from the caller, for tests in which they are out of date or their
  // window is gone.
  int addRev(const core::TWinInfo& info, const Action& a, const std::string& name,
             const std::string& action = "另存为", int isXuchuan = 0) {
    return AddRevArray(*ctx_, info, a.object, a.child, name, action, isXuchuan);
  }

  // A row that went as far as (state, succed).
  std::int32_t addRow(int state, int succed, const std::string& name, Window w = kChat,
                      const std::string& qq = "10001", const std::string& file = "") {
    // Walks the row through the store's own calls instead of writing its columns. For example,
    // (kClosed, kFailed) runs MarkSaving, SetOutcome and CloseRows, while (kSaving, kUndecided)
    // stops after MarkSaving. The nickname is "Alice" for either window.
    const std::int32_t id = db().RecordOffer({handle(w), qq, "Alice", name});
    // A row that is only recorded gets no file and no outcome, so succed and file are ignored
    // here.
    if (state == kRecorded) return id;
    db().MarkSaving(id, "D:\\in", file.empty() ? "D:\\in\\" + name : file);
    if (succed != kUndecided) db().SetOutcome(id, succed);
    if (state == kClosed) db().CloseRows({id});
    return id;
  }

  // Reads the database file through a connection of its own, so the tests see what was stored,
  // closed rows included. Ordering by ID lets them address rows by index.
  std::vector<Row> rows() {
    store::Connection raw(desk().simFiles().nativePath(db().filePath()), "qmtv");
    store::Statement q(raw, "SELECT ID,State,Succed,Name,File,Nick,QQ,Handle,iDate FROM RevFile ORDER BY ID");
    std::vector<Row> out;
    while (q.step()) {
      out.push_back({static_cast<std::int32_t>(q.integer(0)), static_cast<int>(q.integer(1)),
                     static_cast<int>(q.integer(2)), q.text(3), q.text(4), q.text(5), q.text(6), q.integer(7),
                     q.text(8)});
    }
    return out;
  }
  // An empty result means the row is no longer there, which tells a row that gave way from one
  // that was kept.
  std::optional<Row> rowById(std::int32_t id) {
    for (const Row& r : rows()) {
      if (r.id == id) return r;
    }
    return std::nullopt;
  }
  std::vector<std::string> channel0() { return panes.channel(0); }

  std::vector<core::TSaveFile> WtFile;
  bool HasFile = false;

 private:
  std::vector<sim::QqChat*> chats_;
  core::Runtime* rt_ = nullptr;
  store::RecordStore* db_ = nullptr;
  RegistrationContext* ctx_ = nullptr;
};

TEST_F(RegistrationTest, NewOfferIsRecordedAndListedForTheSaveStage) {
  registering([&] {
    EXPECT_EQ(offer("a.txt"), 1);

    EXPECT_TRUE(HasFile);
    ASSERT_EQ(WtFile.size(), 1u);
    const core::TSaveFile& item = WtFile[0];
    EXPECT_EQ(item.txHwd, handle(kChat));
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
    EXPECT_EQ(all[0].handle, static_cast<std::int64_t>(handle(kChat)));
    EXPECT_EQ(all[0].date, "2015-11-20 09:05:07");
    EXPECT_EQ(channel0(), std::vector<std::string>{"  RevFile:AddRev:::Alice||另存为||a.txt"});
  });
}

TEST_F(RegistrationTest, ActionPointIsRelativeToTheWindowsOuterRectangleNow) {
  registering([&] {
    core::TWinInfo stale;  // the snapshot of the request, taken before the window moved
    stale.H = handle(kChat);
    stale.N = "Alice";
    stale.R = {0, 0, 800, 600};
    addRev(stale, actionOf(kChat), "a.txt");
    ASSERT_EQ(WtFile.size(), 1u);
    // The button is at (300, 400) and the window now at (100, 50), which gives (200, 350). The
    // origin (0, 0) of the stale snapshot would have given (300, 400).
    EXPECT_EQ(WtFile[0].ActPoint, (platform::Point{200, 350}));
  });
}

struct EarlierRow {
  const char* what;
  int state;
  int succed;
  Window window;
  const char* name;
  bool repeat;  // the offer counts as shown before and the row gives way
};

class RepeatedOfferTest : public RegistrationTest, public ::testing::WithParamInterface<EarlierRow> {};

// The new offer comes from kChat in each case; only the earlier row varies. If that row gives way,
// one row remains and the entry has State 1; otherwise there are two rows, the earlier one
// unchanged, and State is 0.
TEST_P(RepeatedOfferTest, OnlyAnUnfinishedRowOfTheSameWindowAndNameGivesWay) {
  registering([&] {
    const EarlierRow& c = GetParam();
    const std::int32_t earlier = addRow(c.state, c.succed, c.name, c.window);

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
  });
}

// The first case is the only one that gives way, and the others differ from it in state, outcome,
// window or name. The labels become test names, so they must be unique and made of letters and
// digits.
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
  registering([&] {
    offer("a.txt");
    offer("a.txt");
    ASSERT_EQ(WtFile.size(), 2u);
    EXPECT_NE(WtFile[0].ID, WtFile[1].ID);
    // State 0 although a recorded row of this window and name exists: that row came from the same
    // scan, so it is no sign of a repeat.
    EXPECT_EQ(WtFile[1].State, 0);
    EXPECT_TRUE(rowById(WtFile[0].ID));
    EXPECT_TRUE(rowById(WtFile[1].ID));
    // The next scan sees both again: the earlier rows give way to two new ones.
    WtFile.clear();
    offer("a.txt");
    offer("a.txt");
    EXPECT_EQ(WtFile[0].State, 1);
    EXPECT_EQ(rows().size(), 2u);
  });
}

TEST_F(RegistrationTest, ResumeReopensTheNewestFailedRowOfTheAccountAndName) {
  registering([&] {
    const std::int32_t older = addRow(kClosed, kFailed, "a.txt", kChat, "10001", "D:\\in\\a.txt");
    // The newest match belongs to the other window, which shows that a resume looks for account
    // and name, not for the window.
    const std::int32_t newer = addRow(kClosed, kFailed, "a.txt", kOtherChat, "10001", "D:\\in\\a(1).txt");
    // These two rows are newer still, but one has another account and the other another name, so
    // neither may be picked.
    addRow(kClosed, kFailed, "a.txt", kChat, "20002", "D:\\other\\a.txt");
    addRow(kClosed, kFailed, "b.txt", kChat, "10001", "D:\\in\\b.txt");

    offer("a.txt", "继续接收", 1);

    ASSERT_EQ(WtFile.size(), 1u);
    EXPECT_EQ(WtFile[0].ID, newer);
    EXPECT_EQ(WtFile[0].SaveFile, "D:\\in\\a(1).txt");
    EXPECT_EQ(WtFile[0].Action, "继续接收");
    // Reopening turns (kClosed, kFailed) back into (kSaving, kUndecided) in the same row; no new
    // row takes its place.
    EXPECT_EQ(rowById(newer)->state, kSaving);
    EXPECT_EQ(rowById(newer)->succed, kUndecided);
    EXPECT_EQ(rowById(newer)->handle, static_cast<std::int64_t>(handle(kChat)))
        << "follows the window that offers the resume";
    EXPECT_EQ(rowById(older)->state, kClosed);
    EXPECT_EQ(rowById(older)->succed, kFailed);
    EXPECT_EQ(channel0().back(), "  /续传");
  });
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

// ID 0 marks an entry without a row: the resume is still listed, but no row is added and the
// existing one keeps its state and outcome.
TEST_P(ResumeWithoutEarlierRowTest, GetsIdZeroAndStillJoinsTheScan) {
  registering([&] {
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
  });
}

// An empty file makes addRow use its default path, so the first three rows do have a file and are
// passed over for their outcome, state or account. NeverSaved stops at kRecorded and has none.
INSTANTIATE_TEST_SUITE_P(Cases, ResumeWithoutEarlierRowTest,
                         ::testing::Values(NoEarlierAttempt{"Received", kClosed, kReceived, "10001", ""},
                                           NoEarlierAttempt{"FailedButOpen", kSaving, kFailed, "10001", ""},
                                           NoEarlierAttempt{"OtherAccount", kClosed, kFailed, "20002", ""},
                                           NoEarlierAttempt{"NeverSaved", kRecorded, kUndecided, "10001",
                                                            ""}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(RegistrationTest, FailedRowWithoutFileIsNoEarlierAttempt) {
  registering([&] {
    // Built by hand because addRow gives a row a file before it sets an outcome. Here MarkSaving
    // is left out, so the row is closed and failed but names nothing to resume.
    const std::int32_t id = db().RecordOffer({handle(kChat), "10001", "Alice", "a.txt"});
    db().SetOutcome(id, kFailed);
    db().CloseRows({id});

    offer("a.txt", "继续接收", 1);

    ASSERT_EQ(WtFile.size(), 1u);
    EXPECT_EQ(WtFile[0].ID, 0);
    EXPECT_EQ(rowById(id)->state, kClosed);
  });
}

struct NickCase {
  const char* title;
  const char* savePath;
  bool warned;
};

class EmptyNickTest : public RegistrationTest, public ::testing::WithParamInterface<NickCase> {};

// The warning needs both a blank nickname and a path containing <昵称>. It is logged once and does
// not stop the offer from being listed.
TEST_P(EmptyNickTest, WarnsWhenTheFolderNeedsTheNicknameAndGoesOn) {
  chat(kChat).setTitle(GetParam().title);
  gcf.SavePath = GetParam().savePath;
  registering([&] {
    offer("a.txt");

    const std::string nick = GetParam().title;
    const std::string warning = "  RevFile:AddRev:::[" + nick + "]||昵称作为路径不能为空";
    const std::vector<std::string> lines = channel0();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), GetParam().warned ? 1 : 0);
    ASSERT_EQ(WtFile.size(), 1u);
    // The nickname is passed on as the title has it: " \t" counts as empty for the warning but is
    // not trimmed in the entry.
    EXPECT_EQ(WtFile[0].Nick, nick);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyNickTest,
                         ::testing::Values(NickCase{"", "D:\\F\\<日期>\\<昵称>\\", true},
                                           NickCase{" \t", "D:\\F\\<昵称>\\", true},
                                           NickCase{"", "D:\\F\\<日期>\\", false},
                                           NickCase{"Alice", "D:\\F\\<昵称>\\", false}));

// The call still returns 1 and sets HasFile, so the caller learns that an offer was seen even
// though no entry reaches WtFile.
TEST_F(RegistrationTest, ClosedDatabaseRecordsAndListsNothing) {
  registering([&] {
    db().close();
    EXPECT_EQ(offer("a.txt"), 1);
    EXPECT_TRUE(HasFile);
    EXPECT_TRUE(WtFile.empty());
  });
}

TEST_F(RegistrationTest, UnreadableActionNodeFailsBeforeAnythingIsRecorded) {
  registering([&] {
    // The window goes between the walk and the registration: its objects
    // answer RPC_E_DISCONNECTED.
    const Action action = actionOf(kChat);
    // Both the node and the snapshot must be taken before close(), since they are read from the
    // live window.
    const core::TWinInfo info = infoOf(kChat);
    chat(kChat).close();
    EXPECT_THROW(addRev(info, action, "a.txt"), std::runtime_error);
    EXPECT_TRUE(WtFile.empty());
    EXPECT_TRUE(rows().empty());
  });
}

}  // namespace
}  // namespace fetchora::engine
