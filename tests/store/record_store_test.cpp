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

// A file the store cannot use is replaced by an empty database, without a box.
struct BadFile {
  const char* label;
  std::function<std::string(const std::string& good)> bytes;
};

class UnusableFile : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnusableFile, IsReplacedByAnEmptyDatabase) {
  // A real file with received rows, written with the right password.
  openQuickStore();
  for (int i = 0; i < 40; ++i) addRow(1, 1, "f" + std::to_string(i));
  store->close();
  std::string good = fileBytes(dbPath());
  os.files_.writeFile(dbPath(), GetParam().bytes(good));

  store = makeStore();
  int refreshes = 0;
  store->setRefreshHandler([&] {
    ++refreshes;
    store->NewestReceived();
  });
  store->OpenDatabase();
  ASSERT_TRUE(store->isOpen());
  EXPECT_TRUE(os.dialogs_.boxes.empty());
  EXPECT_TRUE(store->NewestReceived().empty());
  EXPECT_GE(refreshes, 1);
  EXPECT_GT(addRow(1, 1, "after.txt"), 0);
  EXPECT_EQ(store->NewestReceived().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, UnusableFile,
    ::testing::Values(
        BadFile{"Garbage", [](const std::string& good) { return std::string(good.size(), 'x'); }},
        BadFile{"ZeroLength", [](const std::string&) { return std::string(); }},
        BadFile{"Truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        BadFile{"TruncatedInFirstPage", [](const std::string& good) { return good.substr(0, 100); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoreTest, WrongPasswordFileIsReplacedAndOldRowsGone) {
  StoreSettings other = testSettings();
  other.password = "written-with-another";
  store = makeStore(other);
  store->OpenDatabase();
  addRow(1, 1, "old.txt");
  store->close();

  store = makeStore();
  store->OpenDatabase();
  ASSERT_TRUE(store->isOpen());
  EXPECT_TRUE(os.dialogs_.boxes.empty());
  EXPECT_TRUE(store->NewestReceived().empty());
  EXPECT_FALSE(os.files_.exists(dbPath() + ".bak"));
}

TEST_F(StoreTest, UndeletableFileIsMovedToBakReplacingAnOlderBak) {
  os.files_.forceDirectories(kDataFolder);
  os.files_.writeFile(dbPath(), "not a database at all, but long enough to be read as one ...");
  os.files_.writeFile(dbPath() + ".bak", "older backup");
  os.files_.undeletable.insert("c:\\users\\tester\\appdata\\roaming\\morvane\\mvdata.dll");

  store = makeStore();
  store->OpenDatabase();
  ASSERT_TRUE(store->isOpen());
  EXPECT_EQ(fileBytes(dbPath() + ".bak"), "not a database at all, but long enough to be read as one ...");
  EXPECT_TRUE(store->NewestReceived().empty());
}

TEST_F(StoreTest, SecondFailureShowsTheErrorBoxAndEndsTheProgram) {
  os.files_.forceDirectories(kDataFolder);
  os.files_.writeFile(dbPath(), std::string(4096, 'z'));
  os.files_.undeletable.insert("c:\\users\\tester\\appdata\\roaming\\morvane\\mvdata.dll");
  // The ".bak" name is taken by a folder that holds a file: neither deleting
  // nor moving gets the bad file out of the way.
  os.files_.forceDirectories(dbPath() + ".bak");
  os.files_.writeFile(dbPath() + ".bak\\keep", "x");

  store = makeStore();
  EXPECT_THROW(store->OpenDatabase(), ProgramEndRequested);
  EXPECT_FALSE(store->isOpen());
  ASSERT_EQ(os.dialogs_.boxes.size(), 1u);
  EXPECT_EQ(os.dialogs_.boxes[0].text, "数据操作失败,请联系【Morvane软件】开发QQ:800012345");
  EXPECT_EQ(os.dialogs_.boxes[0].caption, "错误");
  EXPECT_TRUE(os.dialogs_.boxes[0].flags & kIconError);
  EXPECT_EQ(fileBytes(dbPath()), std::string(4096, 'z')) << "the file must be left as it was";
}

TEST_F(StoreTest, FailingRefreshTakesTheRecoveryPath) {
  store = makeStore();
  int calls = 0;
  store->setRefreshHandler([&] {
    if (++calls == 1) throw std::runtime_error("view failed");
  });
  store->OpenDatabase();
  EXPECT_TRUE(store->isOpen());
  EXPECT_EQ(calls, 2);
}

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
  store = makeStore();
  store->OpenDatabase();
  ASSERT_EQ(store->NewestReceived().size(), 1u);
  EXPECT_EQ(store->NewestReceived()[0].Name, "kept.txt");
}

}  // namespace
}  // namespace fetchora::store::testing
