/*
 * Opens, repairs and queries the record database. OpenDatabase drives the start: it creates the
 * folder, then prepareWithRetries opens the connection and completes the tables, waiting,
 * retrying, moving a foreign file aside or giving up according to the error; indexes and the view
 * refresh follow. The other methods lock, prepare one of the fixed SQL texts, bind values in the
 * order of its question marks, and run it or turn its rows into RevRow. They share db_, which is
 * null until an open succeeds and again after close, so it is tested or dereferenced only under
 * lock_.
 */
#include "store/record_store.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/settings_paths.h"
#include "store/record_statements.h"
#include "store/sqlite_connection.h"

namespace fetchora::store {
namespace {

// How long a statement waits for a database file another program holds.
constexpr int kBusyStepMs = 50;
// With a count that starts at 0, as SQLite's busy handler counts, 50 ms steps are slept for counts
// 0 to 99; at 100 the product reaches 5000 and the statement fails as busy.
constexpr int kBusyLimitMs = 5000;

using Guard = std::lock_guard<platform::ILock>;

// The Windows folder that holds `path` (everything before the last "\").
std::string parentFolder(const std::string& path) {
  // "C:\data\mvData.dll" gives "C:\data"; a bare file name gives an empty string, for which
  // OpenDatabase creates no folder.
  auto cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Table names cannot be bound as parameters, so HasColumn joins them into the SQL text; this
// limits them to ASCII letters, digits and underscores, and refuses an empty name.
bool isPlainIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Columns are found by name, not position, because columns added to an older table stand at its
// end. A missing column reads as empty text or no value. Handle and Succed keep "no value" apart
// from 0, while a NULL State becomes 0.
RevRow readRow(const Statement& q) {
  RevRow r;
  auto text = [&](const char* name) {
    int i = q.columnIndex(name);
    return i < 0 ? std::string() : q.text(i);
  };
  auto optInt = [&](const char* name) -> std::optional<std::int64_t> {
    int i = q.columnIndex(name);
    if (i < 0 || q.isNull(i)) return std::nullopt;
    return q.integer(i);
  };
  r.ID = static_cast<std::int32_t>(optInt("ID").value_or(0));
  r.State = static_cast<int>(optInt("State").value_or(0));
  r.iDate = text("iDate");
  r.Handle = optInt("Handle");
  if (auto s = optInt("Succed")) r.Succed = static_cast<int>(*s);
  r.QQ = text("QQ");
  r.Nick = text("Nick");
  r.Path = text("Path");
  r.Name = text("Name");
  r.File = text("File");
  return r;
}

std::vector<RevRow> readRows(Statement& q) {
  std::vector<RevRow> rows;
  while (q.step()) rows.push_back(readRow(q));
  return rows;
}

// The first row's `id` as an integer, 0 when it is none.
std::int32_t readId(Statement& q) {
  // Both no row and no id column give 0, the value the callers use for "no record".
  if (!q.step()) return 0;
  int i = q.columnIndex("id");
  return i < 0 ? 0 : static_cast<std::int32_t>(q.integer(i));
}

// The reference is good only while the caller holds the connection lock, since close and
// openConnection destroy the object behind it.
Connection& openOrThrow(const std::unique_ptr<Connection>& db) {
  if (!db) throw StoreError("database not open", 21);
  return *db;
}

// A transaction that rolls back unless committed.
class Transaction {
 public:
  // Must be created after the Guard in the same scope: it is then destroyed first, and the
  // rollback still runs under the connection lock.
  explicit Transaction(Connection& db) : db_(db) { db_.runScript("BEGIN"); }
  ~Transaction() {
    if (!done_) {
      // This can run while another exception is unwinding, when a second one leaving the
      // destructor would end the program.
      try {
        db_.runScript("ROLLBACK");
      } catch (const std::exception&) {
        // The failing statement may have ended the transaction already.
      }
    }
  }
  void commit() {
    db_.runScript("COMMIT");
    // Set only after COMMIT succeeded, so a COMMIT that throws still leads to the rollback.
    done_ = true;
  }

 private:
  Connection& db_;
  bool done_ = false;
};

}  // namespace

const char* BuiltInSupportQQ() {
  return FETCHORA_SUPPORT_QQ;
}

// Fields are zero-padded and run from year to second, so comparing the texts compares the times,
// which CountReceived relies on. 5 March 2024, 9:07:02 becomes "2024-03-05 09:07:02".
std::string FormatDbTime(const platform::LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                t.Second);
  return buf;
}

// Nothing is opened here; db_ stays null until OpenDatabase. The platform object is held by
// reference and must outlive the store.
RecordStore::RecordStore(platform::Platform& os, std::string dataFolder, StoreSettings settings)
    : os_(os),
      dataFolder_(std::move(dataFolder)),
      settings_(std::move(settings)),
      lock_(os.threads().createLock()) {}

// Defined here because the header only declares Connection, and unique_ptr needs the complete type
// to delete it.
RecordStore::~RecordStore() = default;

void RecordStore::setRefreshHandler(std::function<void()> refresh) {
  refresh_ = std::move(refresh);
}

std::string RecordStore::filePath() const {
  std::string folder = dataFolder_;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + settings_.fileName;
}

bool RecordStore::isOpen() const {
  Guard g(*lock_);
  return db_ != nullptr;
}

void RecordStore::close() {
  Guard g(*lock_);
  db_.reset();
}

void RecordStore::openConnection() {
  auto& files = os_.files();
  std::string native = files.nativePath(filePath());
  Guard g(*lock_);
  // The old connection goes before the new one is made; if the constructor throws, db_ stays null
  // and the store counts as closed.
  db_.reset();
  db_ = std::make_unique<Connection>(native, settings_.password);
  // Another program holding the file for a moment (a backup, a virus
  // scanner, a second look at the records) is waited for, not failed on.
  platform::IClock& clock = os_.clock();
  db_->setBusyWait([&clock](int count) {
    if (count * kBusyStepMs >= kBusyLimitMs) return false;
    clock.sleep(kBusyStepMs);
    return true;
  });
}

void RecordStore::setLogHandler(std::function<void(const std::string&)> log) {
  log_ = std::move(log);
}

void RecordStore::log(const std::string& line) {
  if (log_) log_(line);
}

void RecordStore::OpenDatabase(bool retry) {
  auto& files = os_.files();
  // Cleared first, so that discardedTo tells only of this open.
  discardedTo_.reset();
  std::string folder = parentFolder(filePath());
  // SQLite creates a missing file but not a missing folder.
  if (!folder.empty() && !files.directoryExists(folder)) files.forceDirectories(folder);
  // The connection is opened inside the tries, the very first time too: a
  // file that cannot be opened just now is tried again like any other
  // failure of the start.
  prepareWithRetries(retry);
  createMissingIndexes();
  refreshView();
}

// Only a file that is verifiably not ours is moved aside; a file that could
// not be reached just now is waited for and otherwise left as it is.
void RecordStore::prepareWithRetries(bool retry) {
  // The error decides the path. A foreign file goes to discard; a held one is retried until
  // heldWaitMs_ has passed; another StoreError is retried while attempt is below kStartTries, so
  // with 3 the first two failures pause and the third ends the start. Anything else fails at once.
  // fail and heldTooLong never return, so the log line and the pause are reached only when a try
  // is left.
  platform::IClock& clock = os_.clock();
  const std::uint32_t start = clock.tickCount();
  for (int attempt = 1;; ++attempt) {
    try {
      openConnection();  // closed and opened again, as at every start
      prepareTables();
      return;
    } catch (const NotOurDatabase& e) {
      return discard(retry, e.what());
    } catch (const StoreError& e) {
      if (e.notOurs()) return discard(retry, e.what());
      const bool held = heldByAnother(e);
      const bool waitLeft = held ? clock.tickCount() - start < heldWaitMs_ : attempt < kStartTries;
      if (!waitLeft && held) heldTooLong(e.what());
      if (!waitLeft) fail(e.what());
      log(std::string("OpenDatabase:Retry:") + e.what());
      clock.sleep(kStartRetryPauseMs);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
}

void RecordStore::prepareTables() {
  try {
    {
      Guard g(*lock_);
      db_->runScript(sql::kCreateRevFile);
      db_->runScript(sql::kCreateMvConfig);
    }
    // Needed because CREATE TABLE IF NOT EXISTS leaves an older table as it is. The lock is
    // released before this, as HasColumn and RunSqlScript each take it themselves.
    checkColumns();
  } catch (const StoreError& e) {
    // A plain SQL error here (RevFile is a view, a column cannot be added)
    // means the schema is someone else's.
    if ((e.code & 0xFF) == 1) throw NotOurDatabase(e.what());
    throw;
  }
}

void RecordStore::checkColumns() {
  // Checked first and never added: SQLite cannot add a primary key column to an existing table.
  if (!HasColumn("RevFile", sql::kIdColumn)) throw NotOurDatabase("RevFile has no column ID");
  for (const auto& column : sql::kRevFileColumns) {
    if (HasColumn("RevFile", column.name)) continue;
    log(std::string("OpenDatabase:Add Column:") + column.name);
    // Rows already present get NULL in the new column, which is why RevRow holds Handle and Succed
    // as optionals.
    RunSqlScript(std::string(sql::kAddColumn) + column.name + " " + column.type);
  }
}

// Indexes only speed statements up: a file without them is as good, so a
// failure here is logged and the next start tries again.
void RecordStore::createMissingIndexes() {
  try {
    std::vector<std::string> present;
    {
      Guard g(*lock_);
      Statement q(openOrThrow(db_), sql::kSelectIndexNames);
      while (q.step()) present.push_back(q.text(0));
    }
    for (const auto& index : sql::kIndexes) {
      if (std::find(present.begin(), present.end(), index.name) != present.end()) continue;
      RunSqlScript(index.create);
    }
  } catch (const std::exception& e) {
    log(std::string("OpenDatabase:Index Error:") + e.what());
  }
}

// Runs without the connection lock, so the handler can query the store. Its failure leaves the
// database open.
void RecordStore::refreshView() {
  if (!refresh_) return;
  try {
    refresh_();
  } catch (const std::exception& e) {
    log(std::string("OpenDatabase:Refresh Error:") + e.what());
  }
}

// The file is moved aside, never deleted, under a name no earlier backup
// has, and an empty database takes its place.
void RecordStore::discard(bool retry, const std::string& reason) {
  auto& files = os_.files();
  const std::string path = filePath();
  // A true retry means the replacement is already being tried, so a second foreign verdict ends
  // here instead of moving files aside without end.
  if (retry || !files.fileExists(path)) fail(reason);
  // The connection must let go of the file first; Windows does not normally move a file that is
  // held open.
  close();
  const std::optional<std::string> backup = core::FreeBackupName(files, path);
  if (!backup || !files.moveFile(path, *backup, 0)) fail(reason);
  // A journal left beside it belongs to it, not to the new database.
  const std::string journal = path + "-journal";
  // SQLite would take a journal of that name for the new database's own and could roll it back
  // into it.
  if (files.exists(journal)) files.moveFile(journal, *backup + "-journal", 0);
  log("OpenDatabase:Moved Aside:" + *backup + ":" + reason);
  prepareWithRetries(true);
  // Set only once the new database is ready; if that fails, the exception skips this line.
  discardedTo_ = backup;
}

bool RecordStore::heldByAnother(const StoreError& e) {
  if (e.held()) return true;
  try {
    // A file that exists but will not open counts as held and gets the long wait; if it does not
    // exist, the cause lies elsewhere and the limited tries apply.
    return (e.code & 0xFF) == 14 && os_.files().fileExists(filePath());  // SQLITE_CANTOPEN
  } catch (const std::exception&) {
    return false;
  }
}

// Shows no box, unlike fail, and throws its own type so that the caller can try again later.
void RecordStore::heldTooLong(const std::string& reason) {
  close();
  log("OpenDatabase:Held:" + reason);
  throw DatabaseHeld("the record database is held by another program: " + reason);
}

void RecordStore::fail(const std::string& reason) {
  close();
  log("OpenDatabase:Error:" + reason);
  os_.dialogs().messageBox(0, "数据操作失败,请联系【Morvane软件】开发QQ:" + settings_.supportQQ, "错误",
                           platform::mb::kOk | platform::mb::kIconError);
  throw ProgramEndRequested("the record database cannot be opened: " + reason);
}

bool RecordStore::HasColumn(const std::string& table, const std::string& column) {
  if (!isPlainIdentifier(table)) throw std::invalid_argument("not a table name: " + table);
  Guard g(*lock_);
  if (!db_) throw StoreError("database not open", 21);
  // LIMIT 0 returns no rows but still describes the columns. A missing table makes the statement
  // throw rather than give false.
  Statement probe(*db_, "SELECT * FROM " + table + " LIMIT 0");
  return probe.columnIndex(column) >= 0;
}

void RecordStore::RunSqlScript(const std::string& text) {
  Guard g(*lock_);
  if (!db_) return;
  db_->runScript(text);
}

std::string RecordStore::now() {
  return FormatDbTime(os_.clock().localTime());
}

// --- the statements -------------------------------------------------------

void RecordStore::DeleteUnfinished() {
  RunSqlScript(sql::kDeleteUnfinished);
}

std::vector<RevRow> RecordStore::FindPendingOffer(platform::Hwnd handle, const std::string& name) {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectPending);
  q.bind(1, static_cast<std::int64_t>(handle)).bind(2, name);
  return readRows(q);
}

std::vector<RevRow> RecordStore::FindGivenUp(platform::Hwnd handle, const std::string& name) {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectGivenUp);
  q.bind(1, static_cast<std::int64_t>(handle)).bind(2, name);
  return readRows(q);
}

std::vector<RevRow> RecordStore::RecordedRows() {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectRecorded);
  return readRows(q);
}

void RecordStore::DeleteRecorded(std::int32_t id) {
  Guard g(*lock_);
  if (!db_) return;
  Statement(*db_, sql::kDeleteRecorded).bind(1, id).run();
}

// Deleting the pending rows and inserting the new one form one transaction, so a failure leaves
// the earlier rows in place. With pending rows 4 and 7 and keep holding 7, only 4 is deleted.
// Gives 0 when the database is closed.
std::int32_t RecordStore::RecordOffer(const NewOffer& offer, const std::vector<std::int32_t>& keep) {
  // Taken before the lock, so time spent waiting for another thread does not shift the recorded
  // time.
  std::string recorded = now();
  Guard g(*lock_);
  if (!db_) return 0;
  Transaction unit(*db_);
  if (keep.empty()) {
    Statement(*db_, sql::kDeletePending)
        .bind(1, static_cast<std::int64_t>(offer.handle))
        .bind(2, offer.name)
        .run();
  } else {
    Statement pending(*db_, sql::kSelectPending);
    pending.bind(1, static_cast<std::int64_t>(offer.handle)).bind(2, offer.name);
    // readRows collects all matches before the first delete, so the query is not walking rows that
    // are being removed.
    for (const RevRow& row : readRows(pending)) {
      if (std::find(keep.begin(), keep.end(), row.ID) != keep.end()) continue;
      Statement(*db_, sql::kDeleteRow).bind(1, row.ID).run();
    }
  }
  Statement(*db_, sql::kInsertOffer)
      .bind(1, recorded)
      .bind(2, offer.qq)
      .bind(3, offer.nick)
      .bind(4, offer.name)
      .bind(5, static_cast<std::int64_t>(offer.handle))
      .run();
  // last_insert_rowid belongs to the connection all threads share; the lock held since before the
  // insert keeps another insert from changing it.
  Statement last(*db_, sql::kSelectLastId);
  std::int32_t id = readId(last);
  unit.commit();
  return id;
}

std::optional<RevRow> RecordStore::FindFailedResume(const std::string& qq, const std::string& name) {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectFailedResume);
  q.bind(1, qq).bind(2, name);
  if (!q.step()) return std::nullopt;
  return readRow(q);
}

std::int32_t RecordStore::ReopenFailed(std::optional<std::int32_t> id, std::optional<platform::Hwnd> window) {
  Guard g(*lock_);
  if (!db_) return 0;
  if (!id) {
    Statement none(*db_, sql::kSelectNoId);
    return readId(none);
  }
  Transaction unit(*db_);
  if (window) {
    Statement(*db_, sql::kReopenFailedIn).bind(1, static_cast<std::int64_t>(*window)).bind(2, *id).run();
  } else {
    Statement(*db_, sql::kReopenFailed).bind(1, *id).run();
  }
  // The id comes back from the bound value, not from the table, so it does not show whether the
  // update matched a row.
  Statement echo(*db_, sql::kSelectId);
  echo.bind(1, *id);
  std::int32_t result = readId(echo);
  unit.commit();
  return result;
}

void RecordStore::NoteTarget(std::int32_t id, const std::string& path, const std::string& file) {
  Guard g(*lock_);
  // 0 is what RecordOffer gives when it recorded nothing, so there is no row to note the target
  // on.
  if (!db_ || id == 0) return;
  Statement(*db_, sql::kNoteTarget).bind(1, path).bind(2, file).bind(3, id).run();
}

std::vector<RevRow> RecordStore::TargetedRecorded() {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectTargetedRecorded);
  return readRows(q);
}

void RecordStore::MarkSaving(std::int32_t id, const std::string& path, const std::string& file) {
  MarkSavingBatch({SavingUpdate{id, false, path, file}});
}

// Each update stands alone, without a transaction: when one throws, the items before it stay
// marked and the later ones are not tried. A stateOnly item keeps the Path and File it already
// has.
void RecordStore::MarkSavingBatch(const std::vector<SavingUpdate>& items) {
  Guard g(*lock_);
  if (!db_) return;
  for (const auto& item : items) {
    if (item.stateOnly) {
      Statement(*db_, sql::kMarkSavingStateOnly).bind(1, item.id).run();
    } else {
      Statement(*db_, sql::kMarkSaving).bind(1, item.path).bind(2, item.file).bind(3, item.id).run();
    }
  }
}

// The inner query sorts by its only column, Handle, so the greatest handle wins: with saving rows
// 5 (handle 900) and 8 (handle 300) this gives the rows of 900.
std::vector<RevRow> RecordStore::SavingRowsOfOneWindow() {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectSavingOfOneWindow);
  return readRows(q);
}

// Sorted by the highest ID in each window: row 5 of window 900 and row 8 of window 300 give 300,
// then 900.
std::vector<std::int64_t> RecordStore::SavingWindows() {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectSavingWindows);
  std::vector<std::int64_t> handles;
  while (q.step()) handles.push_back(q.integer(0));
  return handles;
}

std::vector<RevRow> RecordStore::SavingRowsOfWindow(std::int64_t handle) {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectSavingOfWindow);
  q.bind(1, handle);
  return readRows(q);
}

// Changes Succed alone; the row stays in its State until CloseRows. A closed database throws here
// instead of being skipped.
void RecordStore::SetOutcome(std::int32_t id, int succedValue) {
  Guard g(*lock_);
  Statement(openOrThrow(db_), sql::kSetOutcome).bind(1, succedValue).bind(2, id).run();
}

// Succed is left as it is, so the outcome has to be set separately. Rows closed before a failing
// one stay closed.
void RecordStore::CloseRows(const std::vector<std::int32_t>& ids) {
  Guard g(*lock_);
  if (!db_) return;
  for (auto id : ids) Statement(*db_, sql::kCloseRow).bind(1, id).run();
}

std::vector<RevRow> RecordStore::NewestReceived() {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kSelectNewestReceived);
  return readRows(q);
}

// The bounds are compared as text and must have FormatDbTime's form. From "2024-03-04 23:59:59" to
// "2024-03-05 23:59:59" counts exactly the rows of 5 March.
std::int64_t RecordStore::CountReceived(const std::string& from, const std::string& to) {
  Guard g(*lock_);
  Statement q(openOrThrow(db_), sql::kCountReceived);
  q.bind(1, from).bind(2, to);
  if (!q.step()) return 0;
  int i = q.columnIndex("DNum");
  return i < 0 ? 0 : q.integer(i);
}

bool RecordStore::TargetInTransfer(const std::string& file) {
  Guard g(*lock_);
  if (!db_) return false;
  Statement q(*db_, sql::kCountTargetInTransfer);
  // The comparison ignores case for ASCII letters only: "C:\In\A.txt" matches "c:\in\a.TXT", but
  // an accented letter must match exactly.
  q.bind(1, file);
  if (!q.step()) return false;
  int i = q.columnIndex("TNum");
  return i >= 0 && q.integer(i) > 0;
}

// Removes rows of transfers still running as well. SQLite then numbers from 1 again, so an ID kept
// from before may later name a different row.
void RecordStore::ClearAll() {
  RunSqlScript(sql::kDeleteAll);
}

}  // namespace fetchora::store
