/*
 * Tests what opening the store does to the database file it finds: missing, empty, damaged,
 * written with another password, held by another connection, or short of columns. A test brings
 * the file into such a state through the fake file system, an earlier store or a Connection of its
 * own, and then lets OpenDatabase meet it. Results are read through the store and, where bytes or
 * hidden rows matter, from the file itself. The tests work on the fixture's os and store, and
 * nativePath gives a Connection the real path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "store/sqlite_connection.h"
#include "store_fixture.h"

namespace fetchora::store::testing {
namespace {

using platform::mb::kIconError;

// The schema text SQLite keeps for a table.
std::string schemaOf(Connection& db, const std::string& table) {
  Statement q(db, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?");
  q.bind(1, table);
  return q.step() ? q.text(0) : "";
}

TEST_F(StoreTest, FirstStartCreatesFolderFileAndBothTablesVerbatim) {
  store = makeStore();
  store->OpenDatabase();
  ASSERT_TRUE(store->isOpen());
  EXPECT_TRUE(os.files_.fileExists(dbPath()));
  EXPECT_TRUE(store->NewestReceived().empty());
  EXPECT_EQ(store->CountReceived("2000-01-01 00:00:00", "2100-01-01 00:00:00"), 0);
  store->close();

  Connection raw(os.files_.nativePath(dbPath()), "qmtv");
  // SQLite keeps the CREATE TABLE text and edits it when a column is added, so equality shows that
  // the table was made whole in one statement. A change of spacing in the store's SQL fails here
  // too.
  EXPECT_EQ(schemaOf(raw, "RevFile"),
            "CREATE TABLE RevFile(ID integer PRIMARY KEY,State integer,iDate datetime,Handle integer,Succed "
            "integer,QQ string(30),Nick string(30),Path string(255),Name string(255),File string(255))");
  EXPECT_EQ(
      schemaOf(raw, "MvConfig"),
      "CREATE TABLE MvConfig(ID integer PRIMARY KEY,iGroup string(15),defName string(35),defText TEXT)");
}

TEST_F(StoreTest, FileIsEncryptedAndUnreadableWithAnotherPassword) {
  store = makeStore();
  store->OpenDatabase();
  addRow(1, 1, "secret-name.txt");
  store->close();

  std::string bytes = fileBytes(dbPath());
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
  EXPECT_EQ(bytes.find("secret-name"), std::string::npos);

  // The constructor stands outside the try because a wrong key goes unnoticed until a page is
  // read, which the first query does.
  Connection wrong(os.files_.nativePath(dbPath()), "other");
  try {
    wrong.runScript("SELECT count(*) FROM sqlite_master");
    FAIL() << "read with the wrong password";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.code, 26);  // SQLITE_NOTADB
  }

  StoreSettings other = testSettings();
  other.password = "another";
  auto reopened = makeStore(other);
  reopened->OpenDatabase();
  EXPECT_TRUE(reopened->isOpen());
  EXPECT_TRUE(reopened->NewestReceived().empty()) << "old rows must not be readable";
}

// A file that is verifiably not a database of ours is moved aside, never
// deleted, and an empty database takes its place; the store says where.
struct BadFile {
  const char* label;
  std::function<std::string(const std::string& good)> bytes;
  bool movedAside;  // an empty file is a valid empty database
};

class UnusableFile : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnusableFile, IsMovedAsideAndReplacedByAnEmptyDatabase) {
  // A real file with received rows, written with the right password.
  openQuickStore();
  for (int i = 0; i < 40; ++i) addRow(1, 1, "f" + std::to_string(i));
  store->close();
  const std::string bad = GetParam().bytes(fileBytes(dbPath()));
  os.files_.writeFile(dbPath(), bad);

  store = makeStore();
  int refreshes = 0;
  // The handler reads through the store while OpenDatabase is still running, so the database has
  // to be usable by then. The count of 1 checked below shows that a discarded attempt does not
  // call it as well.
  store->setRefreshHandler([&] {
    ++refreshes;
    store->NewestReceived();
  });
  store->OpenDatabase();
  ASSERT_TRUE(store->isOpen());
  EXPECT_TRUE(os.dialogs_.boxes.empty());
  EXPECT_TRUE(store->NewestReceived().empty());
  EXPECT_EQ(refreshes, 1);
  if (GetParam().movedAside) {
    EXPECT_EQ(store->discardedTo(), dbPath() + ".bak");
    EXPECT_EQ(fileBytes(dbPath() + ".bak"), bad);
  } else {
    EXPECT_EQ(store->discardedTo(), std::nullopt);
  }
  // The new file takes rows, and a size of 1 shows that none of the 40 old ones came along.
  EXPECT_GT(addRow(1, 1, "after.txt"), 0);
  EXPECT_EQ(store->NewestReceived().size(), 1u);
}

// Garbage keeps the length and loses the content, while Truncated keeps the first half. 100 bytes
// is less than SQLite's smallest page of 512, so that case has not one whole page.
INSTANTIATE_TEST_SUITE_P(
    Recovery, UnusableFile,
    ::testing::Values(
        BadFile{"Garbage", [](const std::string& good) { return std::string(good.size(), 'x'); }, true},
        BadFile{"ZeroLength", [](const std::string&) { return std::string(); }, false},
        BadFile{"Truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }, true},
        BadFile{"TruncatedInFirstPage", [](const std::string& good) { return good.substr(0, 100); }, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoreTest, WrongKeyFilesGoToFreshNamesAndEarlierBackupsStay) {
  os.files_.forceDirectories(kDataFolder);
  os.files_.writeFile(dbPath() + ".bak", "older backup");
  StoreSettings other = testSettings();
  other.password = "written-with-another";
  // With .bak taken, the first round has to end at .2.bak and the second, finding both taken, at
  // .3.bak, so the suffixes must stay in this order.
  for (const std::string suffix : {".2.bak", ".3.bak"}) {
    store = makeStore(other);
    store->OpenDatabase();
    addRow(1, 1, "old" + suffix);
    store->close();
    const std::string written = fileBytes(dbPath());

    store = makeStore();
    store->OpenDatabase();
    ASSERT_TRUE(store->isOpen());
    EXPECT_TRUE(store->NewestReceived().empty());
    EXPECT_EQ(store->discardedTo(), dbPath() + suffix);
    EXPECT_EQ(fileBytes(dbPath() + suffix), written);
    store->close();
    // Otherwise the next round's store with the other password would meet a file under the normal
    // one and move it aside itself, taking the .3.bak that the round is about to check.
    os.files_.deleteFile(dbPath());
  }
  EXPECT_EQ(fileBytes(dbPath() + ".bak"), "older backup");
  EXPECT_TRUE(os.dialogs_.boxes.empty());
  // The moved file still opens with its own key and holds its row.
  Connection kept(os.files_.nativePath(dbPath() + ".2.bak"), "written-with-another");
  Statement q(kept, "SELECT Name FROM RevFile");
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.text(0), "old.2.bak");
}

TEST_F(StoreTest, FileThatCannotBeMovedAsideShowsTheErrorBoxAndStaysAsItWas) {
  os.files_.forceDirectories(kDataFolder);
  os.files_.writeFile(dbPath(), std::string(4096, 'z'));
  // The fake folds the path it is asked about, not this entry, so the entry must be dbPath() in
  // lower case; otherwise the move would succeed.
  os.files_.undeletable.insert("c:\\users\\tester\\appdata\\roaming\\morvane\\mvdata.dll");

  store = makeStore();
  EXPECT_THROW(store->OpenDatabase(), ProgramEndRequested);
  EXPECT_FALSE(store->isOpen());
  ASSERT_EQ(os.dialogs_.boxes.size(), 1u);
  EXPECT_EQ(os.dialogs_.boxes[0].text, "数据操作失败,请联系【Morvane软件】开发QQ:800012345");
  EXPECT_EQ(os.dialogs_.boxes[0].caption, "错误");
  EXPECT_TRUE(os.dialogs_.boxes[0].flags & kIconError);
  EXPECT_EQ(fileBytes(dbPath()), std::string(4096, 'z')) << "the file must be left as it was";
}

// Another program holding the file at start (a backup tool, a copy of the
// file being made) is waited for; the file is never given up for it.
struct HeldCase {
  const char* label;
  // Counted on the fake clock, so even the longest hold takes no real time.
  std::uint32_t heldMs;
  bool opens;
};

class HeldAtStart : public StoreTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldAtStart, KeepsEveryRow) {
  openQuickStore();
  for (int i = 0; i < 5; ++i) addRow(1, 1, "f" + std::to_string(i));
  store->close();
  const std::string before = fileBytes(dbPath());

  Connection other(os.files_.nativePath(dbPath()), "qmtv");
  // With a rollback journal an exclusive lock keeps readers out as well, so the store cannot even
  // look at the file until the COMMIT.
  other.runScript("BEGIN EXCLUSIVE");
  std::uint32_t waited = 0;
  bool released = false;
  // Runs inside the store's own sleep, so the lock is dropped between two of its attempts: with
  // heldMs 300, at the first sleep that brings the sum to 300 or more. released prevents a second
  // COMMIT, which SQLite refuses outside a transaction.
  os.clock_.onSleep = [&](std::uint32_t ms) {
    waited += ms;
    if (!released && waited >= GetParam().heldMs) {
      other.runScript("COMMIT");
      released = true;
    }
  };
  store = makeStore();
  std::vector<std::string> log;
  store->setLogHandler([&](const std::string& line) { log.push_back(line); });
  if (GetParam().opens) {
    store->OpenDatabase();
    EXPECT_EQ(store->NewestReceived().size(), 5u);
    EXPECT_TRUE(os.dialogs_.boxes.empty());
  } else {
    // The program goes on and tries again; nothing is shown from here.
    EXPECT_THROW(store->OpenDatabase(), DatabaseHeld);
    EXPECT_TRUE(os.dialogs_.boxes.empty());
    EXPECT_FALSE(store->isOpen());
    // The store has to use up the whole wait before it gives up, but must not wait that long
    // twice.
    EXPECT_GE(waited, kStartWaitMs);
    EXPECT_LT(waited, 2 * kStartWaitMs);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("OpenDatabase:Held:", 0), 0u) << log.back();
    // The lock may still be held here, and the second start below needs it gone.
    if (!released) other.runScript("COMMIT");
    EXPECT_EQ(fileBytes(dbPath()), before);
    os.clock_.onSleep = nullptr;
    store = makeStore();
    store->OpenDatabase();
    EXPECT_EQ(store->NewestReceived().size(), 5u);
  }
  EXPECT_EQ(store->discardedTo(), std::nullopt);
  EXPECT_FALSE(os.files_.exists(dbPath() + ".bak"));
  // The hook refers to locals of this test, while os and store belong to the fixture and live
  // longer, so a later sleep must not reach it.
  os.clock_.onSleep = nullptr;
}

// The cases depend on kStartWaitMs: it has to leave room for a hold of 12000 and run out before
// 120000.
INSTANTIATE_TEST_SUITE_P(Start, HeldAtStart,
                         ::testing::Values(HeldCase{"Briefly", 300, true},
                                           HeldCase{"TwelveSeconds", 12000, true},
                                           HeldCase{"LongerThanTheWait", 120000, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoreTest, FailingRefreshIsLoggedAndKeepsTheRows) {
  openQuickStore();
  addRow(1, 1, "kept.txt");
  store->close();
  store = makeStore();
  std::vector<std::string> log;
  store->setLogHandler([&](const std::string& line) { log.push_back(line); });
  int calls = 0;
  store->setRefreshHandler([&] {
    ++calls;
    // This must not be taken for a damaged file: the open succeeds, nothing is moved aside, and
    // the exception's text ends the log line.
    throw std::runtime_error("view failed");
  });
  store->OpenDatabase();
  EXPECT_TRUE(store->isOpen());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(store->NewestReceived().size(), 1u);
  EXPECT_EQ(store->discardedTo(), std::nullopt);
  EXPECT_NE(std::find(log.begin(), log.end(), "OpenDatabase:Refresh Error:view failed"), log.end());
}

// An up-to-date file is only read at open: another program reading it at
// the same time (a shared lock, which a writer would have to wait for)
// costs the start no wait.
TEST_F(StoreTest, OpeningAnUpToDateFileWritesNothing) {
  openQuickStore();
  addRow(1, 1, "kept.txt");
  store->close();
  Connection reader(os.files_.nativePath(dbPath()), "qmtv");
  // BEGIN alone locks nothing; the step below takes the shared lock, and the open transaction
  // keeps it while the store opens.
  reader.runScript("BEGIN");
  Statement q(reader, "SELECT count(*) FROM RevFile");
  ASSERT_TRUE(q.step());
  int sleeps = 0;
  os.clock_.onSleep = [&](std::uint32_t) { ++sleeps; };
  store = makeStore();
  store->OpenDatabase();
  // The store waits for a lock by sleeping on this clock, so a count of 0 means the reader never
  // held it up.
  EXPECT_EQ(sleeps, 0);
  EXPECT_EQ(store->NewestReceived().size(), 1u);
  os.clock_.onSleep = nullptr;
}

TEST_F(StoreTest, IndexThatCannotBeBuiltIsLoggedAndTheFileKept) {
  openQuickStore();
  addRow(1, 1, "kept.txt");
  // Tables and indexes share one set of names in SQLite, so a table with the index's name makes
  // building the index fail at the next open.
  store->RunSqlScript("DROP INDEX RevFile_FileNoCase; CREATE TABLE RevFile_FileNoCase(x)");
  store->close();
  store = makeStore();
  std::vector<std::string> log;
  store->setLogHandler([&](const std::string& line) { log.push_back(line); });
  store->OpenDatabase();
  EXPECT_EQ(store->discardedTo(), std::nullopt);
  EXPECT_EQ(store->NewestReceived().size(), 1u);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("OpenDatabase:Index Error:", 0), 0u) << log[0];
}

// A RevFile that lost columns: what can be added is added and the rows stay;
// without ID the table is not ours.
struct DamagedTable {
  const char* label;
  const char* create;
  bool movedAside;
};

class LostColumns : public StoreTest, public ::testing::WithParamInterface<DamagedTable> {};

TEST_P(LostColumns, AreAddedOrTheFileIsMovedAside) {
  os.files_.forceDirectories(kDataFolder);
  {
    Connection old(os.files_.nativePath(dbPath()), "qmtv");
    old.runScript(GetParam().create);
    old.runScript("INSERT INTO RevFile(State) VALUES(1)");
  }
  store = makeStore();
  store->OpenDatabase();
  ASSERT_TRUE(store->isOpen());
  EXPECT_EQ(store->discardedTo().has_value(), GetParam().movedAside);
  for (const char* column :
       {"ID", "State", "iDate", "Handle", "Succed", "QQ", "Nick", "Path", "Name", "File"})
    EXPECT_TRUE(store->HasColumn("RevFile", column)) << column;
  const std::int32_t id = addRow(state::kClosed, succed::kReceived, "new.txt");
  EXPECT_GT(id, 0);
  // The old row has no Succed value, so only the new one is listed, whether the file was kept or
  // replaced.
  EXPECT_EQ(store->NewestReceived().size(), 1u);
  store->close();
  Connection raw(os.files_.nativePath(dbPath()), "qmtv");
  Statement q(raw, "SELECT count(*) FROM RevFile");
  ASSERT_TRUE(q.step());
  // A kept file holds the old row and the new one, 2; a replaced one holds only the new, 1.
  EXPECT_EQ(q.integer(0), GetParam().movedAside ? 1 : 2);
}

// NameAndFile lacks two of the ten columns and AllButState eight, and ALTER TABLE can add them.
// SQLite cannot add a primary key that way, so the table without ID is not repaired.
INSTANTIATE_TEST_SUITE_P(
    Open, LostColumns,
    ::testing::Values(
        DamagedTable{"NameAndFile",
                     "CREATE TABLE RevFile(ID integer PRIMARY KEY,State integer,iDate datetime,Handle "
                     "integer,Succed integer,QQ string(30),Nick string(30),Path string(255))",
                     false},
        DamagedTable{"AllButState", "CREATE TABLE RevFile(ID integer PRIMARY KEY,State integer)", false},
        DamagedTable{"ID", "CREATE TABLE RevFile(State integer,Name string(255),File string(255))", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoreTest, OldFileGainsHandleAndSuccedAndItsRowsStayHiddenAndKept) {
  os.files_.forceDirectories(kDataFolder);
  {
    Connection old(os.files_.nativePath(dbPath()), "qmtv");
    old.runScript(
        "CREATE TABLE RevFile(ID integer PRIMARY KEY,State integer,iDate datetime,QQ string(30),Nick "
        "string(30),Path string(255),Name string(255),File string(255));"
        "INSERT INTO RevFile(State,iDate,QQ,Nick,Path,Name,File) VALUES(1,'2026-12-15 "
        "09:00:00','1','n','p','a','f');"
        "INSERT INTO RevFile(State,iDate,QQ,Nick,Path,Name,File) VALUES(0,'2026-12-15 "
        "09:00:00','1','n','p','b','f')");
  }
  store = makeStore();
  store->OpenDatabase();
  ASSERT_TRUE(store->isOpen());
  EXPECT_TRUE(os.dialogs_.boxes.empty());
  EXPECT_TRUE(store->HasColumn("RevFile", "Handle"));
  EXPECT_TRUE(store->HasColumn("RevFile", "Succed"));
  EXPECT_FALSE(store->HasColumn("RevFile", "Missing"));

  EXPECT_TRUE(store->NewestReceived().empty());
  // The added columns are NULL in the old rows, and in SQL a comparison with NULL is not true, so
  // neither the list nor the deletion picks them, whether State is 1 or 0.
  store->DeleteUnfinished();
  store->close();
  Connection raw(os.files_.nativePath(dbPath()), "qmtv");
  Statement q(raw, "SELECT count(*) FROM RevFile WHERE Succed IS NULL AND Handle IS NULL");
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.integer(0), 2) << "rows without Succed are neither shown nor deleted";
}

TEST_F(StoreTest, ReopeningTwiceKeepsRowsAndAddsNothing) {
  store = makeStore();
  store->OpenDatabase();
  addRow(1, 1, "kept.txt");
  // No close() comes before the store is replaced, so the row has to be in the file without one.
  store = makeStore();
  store->OpenDatabase();
  ASSERT_EQ(store->NewestReceived().size(), 1u);
  EXPECT_EQ(store->NewestReceived()[0].Name, "kept.txt");
}

}  // namespace
}  // namespace fetchora::store::testing
