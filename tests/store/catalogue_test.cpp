/*
 * Checks the life of a transfer's row in the record store: how it is recorded, moved through its
 * (State, Succed) stages, looked up, counted and deleted. The tests act through `store` and read
 * stages back over a second connection to the same file, so they see what was written and not what
 * the store remembers. The clock in `os` dates the rows and also drives the waiting on a locked
 * file. A parameterised table runs single steps from a known stage, while the other tests cover
 * lookups, odd text, a closed database, scripts and two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>

#include "store/sqlite_connection.h"
#include "store_fixture.h"

namespace fetchora::store::testing {
namespace {

// Adds direct reading of the database file to the store fixture. Tests change rows through `store`
// and check them through raw(), which does not share the store's connection.
class CatalogueTest : public StoreTest {
 protected:
  void SetUp() override { openQuickStore(); }
  // (State, Succed) of a row, read back through the file.
  // A second connection on the file, opened once (deriving the key is slow).
  Connection& raw() {
    // Opened on first use, so a test that never reads the file directly does not pay for it. The
    // same connection is kept until TearDown, which the lock test relies on: its BEGIN EXCLUSIVE
    // and COMMIT must go through one connection.
    if (!raw_) raw_ = std::make_unique<Connection>(os.files_.nativePath(dbPath()), "qmtv");
    return *raw_;
  }
  std::pair<int, int> stageOf(std::int32_t id) {
    Statement q(raw(), "SELECT State, Succed FROM RevFile WHERE ID=?");
    q.bind(1, id);
    // A missing row gives {-1, -1}, a pair no real stage uses, so tests can check for deletion
    // with the same call.
    if (!q.step()) return {-1, -1};
    return {static_cast<int>(q.integer(0)), static_cast<int>(q.integer(1))};
  }
  std::int64_t rows() {
    Statement q(raw(), "SELECT count(*) FROM RevFile");
    // A bare count(*) yields exactly one row even on an empty table, so the result of step() needs
    // no check.
    q.step();
    return q.integer(0);
  }
  void TearDown() override { raw_.reset(); }

 private:
  std::unique_ptr<Connection> raw_;
};

TEST_F(CatalogueTest, NewOfferIsRecordedWithItsFieldsAndTime) {
  // Set before the offer is recorded, because the row takes its iDate from this clock. The
  // single-digit parts show that the text is padded with zeros.
  os.clock_.set(2026, 3, 7, 8, 5, 9);
  std::int32_t id = store->RecordOffer({0x2A0B, "10001", "小明", "报告.docx"});
  ASSERT_GT(id, 0);
  auto pending = store->FindPendingOffer(0x2A0B, "报告.docx");
  ASSERT_EQ(pending.size(), 1u);
  const RevRow& r = pending[0];
  EXPECT_EQ(r.ID, id);
  EXPECT_EQ(r.State, state::kRecorded);
  EXPECT_EQ(r.Succed, succed::kUndecided);
  EXPECT_EQ(r.iDate, "2026-03-07 08:05:09");
  EXPECT_EQ(r.Handle, 0x2A0B);
  EXPECT_EQ(r.QQ, "10001");
  EXPECT_EQ(r.Nick, "小明");
  // Path and File stay empty until MarkSaving gives the row its target.
  EXPECT_EQ(r.Path, "");
  EXPECT_EQ(r.File, "");
  EXPECT_TRUE(store->FindPendingOffer(0x2A0C, "报告.docx").empty()) << "other window";
  EXPECT_TRUE(store->FindPendingOffer(0x2A0B, "报告.doc").empty()) << "other name";
}

// A new offer replaces an earlier row of the same window and name only while that row is still
// recorded. Here `second` replaces `first`, but `third` leaves both the saving row of b.txt and
// the closed row of c.txt in place.
TEST_F(CatalogueTest, OfferFoundTwiceBeforeSavingLeavesOnlyTheNewerRowButKeepsSavingOnes) {
  std::int32_t first = store->RecordOffer({7, "1", "n", "a.txt"});
  std::int32_t saving = addRow(state::kSaving, succed::kUndecided, "b.txt", 7);
  std::int32_t second = store->RecordOffer({7, "1", "n", "a.txt"});
  std::int32_t third = store->RecordOffer({7, "1", "n", "b.txt"});
  EXPECT_GT(second, first);
  auto a = store->FindPendingOffer(7, "a.txt");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].ID, second);
  EXPECT_EQ(stageOf(saving).first, state::kSaving) << "a saving row's transfer may still be running";
  // Two open rows now carry this name in window 7. The saving one is not pending, so the lookup
  // gives the new offer.
  EXPECT_EQ(store->FindPendingOffer(7, "b.txt")[0].ID, third);
  // A closed row of the same name is history and stays.
  std::int32_t closed = addRow(state::kClosed, succed::kReceived, "c.txt", 7);
  store->RecordOffer({7, "1", "n", "c.txt"});
  EXPECT_EQ(stageOf(closed), std::make_pair(1, 1));
}

// A target stays taken while its row is open and not received (a running
// transfer writes it, a failed row is looked for again before it closes),
// and once its offer failed (a resume reopens the row and writes there).
TEST_F(CatalogueTest, TargetOfARowNotReceivedCountsAsTaken) {
  addRow(state::kSaving, succed::kUndecided, "running.txt");
  addRow(state::kSaving, succed::kFailed, "failed.txt");
  addRow(state::kSaving, succed::kReceived, "arrived.txt");
  addRow(state::kClosed, succed::kFailed, "closed.txt");
  addRow(state::kClosed, succed::kReceived, "done.txt");
  EXPECT_TRUE(store->TargetInTransfer("D:\\in\\running.txt"));
  // Stored as D:\in\failed.txt: the comparison ignores case, as Windows paths do.
  EXPECT_TRUE(store->TargetInTransfer("d:\\IN\\Failed.txt"));
  EXPECT_FALSE(store->TargetInTransfer("D:\\in\\arrived.txt"));
  EXPECT_TRUE(store->TargetInTransfer("D:\\in\\closed.txt"));
  EXPECT_FALSE(store->TargetInTransfer("D:\\in\\done.txt"));
}

// Another program holding the file: a statement waits for it in steps of the
// platform's clock and goes on once the file is free; one that stays locked
// fails after the limit.
TEST_F(CatalogueTest, ALockedFileIsWaitedForThenFailsAfterTheLimit) {
  // The lock is held by the second connection, so the store's own statements find the file busy.
  raw().runScript("BEGIN EXCLUSIVE");
  int sleeps = 0;
  // The hook runs inside the store's wait, on the same thread, so it can free the file at an exact
  // point: the third wait commits, and the next try succeeds with the count at 3.
  os.clock_.onSleep = [&](std::uint32_t ms) {
    EXPECT_EQ(ms, 50u);
    if (++sleeps == 3) raw().runScript("COMMIT");
  };
  EXPECT_GT(store->RecordOffer({7, "1", "n", "a.txt"}), 0);
  EXPECT_EQ(sleeps, 3);

  raw().runScript("BEGIN EXCLUSIVE");
  sleeps = 0;
  os.clock_.onSleep = [&](std::uint32_t) { ++sleeps; };
  EXPECT_THROW(store->RecordOffer({7, "1", "n", "b.txt"}), StoreError);
  // At the 50 ms step checked above, 100 waits make a limit of 5000 ms on the platform's clock.
  EXPECT_EQ(sleeps, 100);
  raw().runScript("COMMIT");
  // The hook refers to the local `sleeps`, while the clock belongs to the fixture and outlives
  // this body, so it must be removed before returning.
  os.clock_.onSleep = nullptr;
}

TEST_F(CatalogueTest, FailedTransferIsFoundAndReopenedForItsAccountOnly) {
  std::int32_t older = addRow(state::kClosed, succed::kFailed, "big.zip", 5, "10001");
  std::int32_t newer = addRow(state::kClosed, succed::kFailed, "big.zip", 6, "10001");
  // This is the latest row of the name, but it was received, so the search must pass over it and
  // give `newer`.
  addRow(state::kClosed, succed::kReceived, "big.zip", 6, "10001");
  // Goes from recorded to failed and closed without MarkSaving, so its File is empty and there is
  // no target to resume into.
  std::int32_t noFile = store->RecordOffer({6, "10001", "n", "nofile.zip"});
  store->SetOutcome(noFile, succed::kFailed);
  store->CloseRows({noFile});

  auto found = store->FindFailedResume("10001", "big.zip");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->ID, newer);
  EXPECT_EQ(found->File, "D:\\in\\big.zip");
  EXPECT_FALSE(store->FindFailedResume("10002", "big.zip")) << "another account";
  EXPECT_FALSE(store->FindFailedResume("10001", "nofile.zip")) << "never saved";

  EXPECT_EQ(store->ReopenFailed(found->ID), newer);
  EXPECT_EQ(stageOf(newer), std::make_pair(state::kSaving, succed::kUndecided));
  EXPECT_EQ(stageOf(older), std::make_pair(state::kClosed, succed::kFailed));
  // With no row to reopen the result is 0, which is not a row's ID.
  EXPECT_EQ(store->ReopenFailed(std::nullopt), 0);
}

TEST_F(CatalogueTest, SavingSteps) {
  std::int32_t a = store->RecordOffer({9, "1", "n", "a"});
  std::int32_t b = store->RecordOffer({9, "1", "n", "b"});
  std::int32_t c = store->RecordOffer({9, "1", "n", "c"});
  // The three offers share window 9, so one call to SavingRowsOfOneWindow can return them together
  // later.
  store->MarkSaving(a, "D:\\x", "D:\\x\\a");
  store->MarkSavingBatch(
      {{b, false, "D:\\y", "D:\\y\\b"}, {c, true, "ignored", "ignored"}, {0, false, "p", "f"}});
  auto saving = store->SavingRowsOfOneWindow();
  ASSERT_EQ(saving.size(), 3u);
  for (const auto& r : saving) {
    EXPECT_EQ(r.State, state::kSaving);
    if (r.ID == a) {
      EXPECT_EQ(r.File, "D:\\x\\a");
    } else if (r.ID == b) {
      EXPECT_EQ(r.Path, "D:\\y");
    } else {
      EXPECT_EQ(r.File, "") << "a resumed item keeps its row as it is";
    }
  }
  EXPECT_EQ(rows(), 3) << "ID 0 changes nothing";
}

// The greatest handle is chosen among windows that have saving rows. Windows 5000 and 7000 are
// greater than 900, but their rows are closed or merely recorded. A failed row still counts while
// its State is saving, so hi2 belongs to the result.
TEST_F(CatalogueTest, WatcherSeesTheWindowWithTheGreatestHandle) {
  addRow(state::kSaving, succed::kUndecided, "low", 100);
  std::int32_t hi1 = addRow(state::kSaving, succed::kUndecided, "hi1", 900);
  std::int32_t hi2 = addRow(state::kSaving, succed::kFailed, "hi2", 900);
  addRow(state::kClosed, succed::kReceived, "closed", 5000);
  addRow(state::kRecorded, succed::kUndecided, "recorded", 7000);
  std::set<std::int32_t> ids;
  for (const auto& r : store->SavingRowsOfOneWindow()) ids.insert(r.ID);
  EXPECT_EQ(ids, (std::set<std::int32_t>{hi1, hi2}));

  store->SetOutcome(hi1, succed::kReceived);
  // Closing changes State and leaves Succed alone, so hi1 stays received and hi2 stays failed.
  // Window 900 then has no saving row left, and the watcher falls back to window 100.
  store->CloseRows({hi1, hi2});
  EXPECT_EQ(stageOf(hi1), std::make_pair(state::kClosed, succed::kReceived));
  EXPECT_EQ(stageOf(hi2), std::make_pair(state::kClosed, succed::kFailed));
  ASSERT_EQ(store->SavingRowsOfOneWindow().size(), 1u);
  EXPECT_EQ(store->SavingRowsOfOneWindow()[0].Name, "low");
}

// A row that got its target may belong to a transfer QQ is still running:
// only rows that never got one go.
TEST_F(CatalogueTest, TaskStartRemovesOnlyRowsThatNeverGotATarget) {
  std::int32_t recorded = addRow(state::kRecorded, succed::kUndecided, "r");
  std::int32_t saving = addRow(state::kSaving, succed::kUndecided, "s");
  std::int32_t receivedOpen = addRow(state::kSaving, succed::kReceived, "ro");
  std::int32_t failedOpen = addRow(state::kSaving, succed::kFailed, "fo");
  std::int32_t received = addRow(state::kClosed, succed::kReceived, "c");
  std::int32_t failed = addRow(state::kClosed, succed::kFailed, "cf");
  store->DeleteUnfinished();
  // -1 is stageOf's answer for a row that no longer exists.
  EXPECT_EQ(stageOf(recorded).first, -1);
  EXPECT_EQ(stageOf(saving), std::make_pair(state::kSaving, succed::kUndecided));
  for (auto id : {receivedOpen, failedOpen, received, failed}) EXPECT_NE(stageOf(id).first, -1) << id;
}

TEST_F(CatalogueTest, ViewShowsTheHundredNewestReceivedAndCountsToday) {
  os.clock_.set(2026, 12, 14, 23, 59, 59);
  addRow(state::kClosed, succed::kReceived, "yesterday");
  os.clock_.set(2026, 12, 15, 0, 0, 0);
  addRow(state::kClosed, succed::kReceived, "midnight");
  os.clock_.set(2026, 12, 15, 9, 0, 0);
  // These 150 rows share one timestamp, so among them the order of adding decides which is newer.
  for (int i = 0; i < 150; ++i) addRow(state::kClosed, succed::kReceived, "f" + std::to_string(i));
  addRow(state::kClosed, succed::kFailed, "failed");
  addRow(state::kSaving, succed::kReceived, "open");
  os.clock_.set(2026, 12, 15, 9, 30, 0);
  addRow(state::kClosed, succed::kReceived, "later");  // recorded after the upper bound

  auto newest = store->NewestReceived();
  ASSERT_EQ(newest.size(), 100u);
  EXPECT_EQ(newest.front().Name, "later");
  EXPECT_EQ(newest[1].Name, "f149");
  // "later" takes one of the 100 places and f149 down to f51 the other 99. The failed row and the
  // open one were added after f149 but do not appear.
  EXPECT_EQ(newest.back().Name, "f51");
  // The lower bound is exclusive and the upper one inclusive: the row at 00:00:00 is left out,
  // while the 150 rows at exactly 09:00:00 count. The received row that is still open is not
  // counted either.
  EXPECT_EQ(store->CountReceived("2026-12-15 00:00:00", "2026-12-15 09:00:00"), 150);
}

// Every transition of a row's (State, Succed) pair, each made by its own
// statement on a real encrypted file.
struct Transition {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters
  // and digits.
  const char* label;
  std::pair<int, int> from;
  // Receives the ID of the prepared row. Steps that work on the whole table ignore it.
  std::function<void(RecordStore&, std::int32_t id)> step;
  std::pair<int, int> to;  // {-1, -1}: the row is gone
};

// CatalogueTest is already a gtest fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class RowTransitions : public CatalogueTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(RowTransitions, MoveTheRowAsTheTableSays) {
  const auto& t = GetParam();
  std::int32_t id = addRow(t.from.first, t.from.second, "row.bin");
  // Confirms the starting stage first, so that a "kept" case cannot pass merely because the row
  // was prepared wrongly.
  ASSERT_EQ(stageOf(id), t.from);
  t.step(*store, id);
  EXPECT_EQ(stageOf(id), t.to);
}

// In the pairs, State is 0 recorded, 2 saving and 1 closed, so the numbers do not follow the order
// of a row's life. Succed is 0 undecided, 1 received and 2 failed.
INSTANTIATE_TEST_SUITE_P(
    StateTable, RowTransitions,
    ::testing::Values(
        Transition{"RecordedToSaving",
                   {0, 0},
                   [](RecordStore& s, std::int32_t id) { s.MarkSaving(id, "D:\\p", "D:\\p\\f"); },
                   {2, 0}},
        Transition{"RecordedToSavingInABatch",
                   {0, 0},
                   [](RecordStore& s, std::int32_t id) {
                     // The `true` marks a resumed item: its State moves to saving although the
                     // paths given are not used.
                     s.MarkSavingBatch({{id, true, "", ""}});
                   },
                   {2, 0}},
        Transition{
            "FailedReopened", {1, 2}, [](RecordStore& s, std::int32_t id) { s.ReopenFailed(id); }, {2, 0}},
        Transition{
            "SavingReceived", {2, 0}, [](RecordStore& s, std::int32_t id) { s.SetOutcome(id, 1); }, {2, 1}},
        Transition{
            "SavingFailed", {2, 0}, [](RecordStore& s, std::int32_t id) { s.SetOutcome(id, 2); }, {2, 2}},
        Transition{"FailedThenArrived",
                   {2, 2},
                   [](RecordStore& s, std::int32_t id) { s.SetOutcome(id, 1); },
                   {2, 1}},
        Transition{
            "ReceivedClosed", {2, 1}, [](RecordStore& s, std::int32_t id) { s.CloseRows({id}); }, {1, 1}},
        Transition{
            "FailedClosed", {2, 2}, [](RecordStore& s, std::int32_t id) { s.CloseRows({id}); }, {1, 2}},
        Transition{"RecordedGivenUpAgainDropped",
                   {0, 0},
                   [](RecordStore& s, std::int32_t id) { s.DeleteRecorded(id); },
                   {-1, -1}},
        Transition{"SavingNotDroppedAsGivenUpAgain",
                   {2, 0},
                   [](RecordStore& s, std::int32_t id) { s.DeleteRecorded(id); },
                   {2, 0}},
        Transition{"RecordedDroppedAtTaskStart",
                   {0, 0},
                   [](RecordStore& s, std::int32_t) { s.DeleteUnfinished(); },
                   {-1, -1}},
        Transition{"SavingKeptAtTaskStart",
                   {2, 0},
                   [](RecordStore& s, std::int32_t) { s.DeleteUnfinished(); },
                   {2, 0}},
        Transition{"ReceivedKeptAtTaskStart",
                   {1, 1},
                   [](RecordStore& s, std::int32_t) { s.DeleteUnfinished(); },
                   {1, 1}},
        Transition{"AnyCleared", {1, 1}, [](RecordStore& s, std::int32_t) { s.ClearAll(); }, {-1, -1}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CatalogueTest, ClearRemovesEveryRow) {
  addRow(state::kClosed, succed::kReceived, "a");
  addRow(state::kRecorded, succed::kUndecided, "b");
  store->ClearAll();
  EXPECT_EQ(rows(), 0);
}

TEST_F(CatalogueTest, HostileTextIsStoredAndFoundAsIs) {
  // Quotes, a semicolon, SQL text, wildcards and a backslash: characters that would break or widen
  // a statement if text were pasted into it or matched as a pattern.
  const std::vector<std::string> names = {
      "it's.txt", "say \"hi\".txt", "a;b.txt", "x'); DROP TABLE RevFile;--", "%_*?.txt", "back\\slash"};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    std::int32_t id = store->RecordOffer({11, name, name, name});
    auto found = store->FindPendingOffer(11, name);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ID, id);
    EXPECT_EQ(found[0].Nick, name);
    store->MarkSaving(id, name, name);
    store->SetOutcome(id, succed::kFailed);
    // The resume lookup below needs a closed, failed row. Closing also leaves no pending row
    // behind for the next name.
    store->CloseRows({id});
    auto failed = store->FindFailedResume(name, name);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->File, name);
  }
  EXPECT_TRUE(store->HasColumn("RevFile", "Name"));
  EXPECT_EQ(rows(), static_cast<std::int64_t>(names.size()));
  // A table name cannot be bound as a parameter the way a value can, so HasColumn refuses one that
  // is not a plain name before using it.
  EXPECT_THROW(store->HasColumn("RevFile; DROP TABLE RevFile", "ID"), std::invalid_argument);
}

// Once closed, the store treats changes as no-ops that report 0 where they return an ID, but
// queries throw, so a caller cannot mistake a closed database for an empty one.
TEST_F(CatalogueTest, ClosedDatabaseSkipsChangesAndRefusesQueries) {
  store->close();
  EXPECT_NO_THROW(store->RunSqlScript("DELETE FROM RevFile"));
  EXPECT_EQ(store->RecordOffer({1, "1", "n", "a"}), 0);
  EXPECT_EQ(store->ReopenFailed(5), 0);
  EXPECT_NO_THROW(store->MarkSaving(1, "p", "f"));
  EXPECT_THROW(store->NewestReceived(), StoreError);
  EXPECT_THROW(store->SavingRowsOfOneWindow(), StoreError);
}

TEST_F(CatalogueTest, ScriptStopsAtTheFirstFailingStatementKeepingEarlierOnes) {
  std::int32_t id = addRow(state::kRecorded, succed::kUndecided, "a");
  // The second statement fails on a missing table. Reading State 2 afterwards proves two things:
  // the first update was not rolled back, and the third, which would have set 1, did not run.
  std::string script = "UPDATE RevFile SET State=2 WHERE ID=" + std::to_string(id) +
                       ";\r\nUPDATE NoSuchTable SET x=1;\r\nUPDATE RevFile SET State=1";
  EXPECT_THROW(store->RunSqlScript(script), StoreError);
  EXPECT_EQ(stageOf(id).first, state::kSaving);
}

TEST_F(CatalogueTest, ConnectionIsSharedSafelyByTwoThreads) {
  constexpr int kPerThread = 150;
  // Each vector is filled by one thread and read here after both joins, so neither needs a lock.
  std::vector<std::int32_t> idsA, idsB;
  std::atomic<int> errors{0};
  auto work = [&](std::vector<std::int32_t>& ids, platform::Hwnd window) {
    try {
      for (int i = 0; i < kPerThread; ++i) {
        // Names are unique within a window and the two threads use different windows. A repeated
        // pair would replace the earlier pending row and spoil the count of 300 at the end.
        ids.push_back(store->RecordOffer({window, "1", "n", "f" + std::to_string(i)}));
        // Mixes a query with the inserts, so reads and writes from both threads meet on the one
        // connection.
        store->NewestReceived();
      }
    } catch (const std::exception&) {
      // Counted instead of leaving the thread's body, so the failure is reported by the main
      // thread after the joins.
      ++errors;
    }
  };
  auto a = os.threads_.start("a", [&] { work(idsA, 1); });
  auto b = os.threads_.start("b", [&] { work(idsB, 2); });
  a->join();
  b->join();
  EXPECT_EQ(errors, 0);
  std::set<std::int32_t> all(idsA.begin(), idsA.end());
  all.insert(idsB.begin(), idsB.end());
  EXPECT_EQ(all.size(), 2u * kPerThread) << "every offer got its own row id";
  // RecordOffer gives 0 when it records nothing, so a skipped insert would show up here.
  EXPECT_EQ(all.count(0), 0u);
  EXPECT_EQ(rows(), 2 * kPerThread);
}

}  // namespace
}  // namespace fetchora::store::testing
