// The record database: one encrypted SQLite file ("mvData.dll" in the data
// folder) holding a row for every file offer a receiving task meets, shared
// by the UI thread, the receive worker and the completion watcher through one
// connection. Every statement takes the connection lock for its own duration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fetchora::store {

class Connection;

// Where the database lives and how it is protected.
// The support account this build names (FETCHORA_SUPPORT_QQ).
const char* BuiltInSupportQQ();

struct StoreSettings {
  std::string password = "qmtv";               // the file's encryption key
  std::string supportQQ = BuiltInSupportQQ();  // shown in the box when the database cannot be opened
  std::string fileName = "mvData.dll";
};

// A statement the database refused; `code` is the SQLite result code.
class StoreError : public std::runtime_error {
 public:
  StoreError(const std::string& what, int code) : std::runtime_error(what), code(code) {}
  // The database was held by someone else (busy or locked), not broken.
  bool held() const { return (code & 0xFF) == 5 || (code & 0xFF) == 6; }
  // The file is no database this key opens (another key, not a database,
  // damaged), as opposed to one that could not be reached just now.
  bool notOurs() const { return (code & 0xFF) == 26 || (code & 0xFF) == 11; }
  int code;
};

// A database whose RevFile table cannot be made to hold our rows.
class NotOurDatabase : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another program holds the database longer than the open waits for it;
// nothing has been shown, the file is as it was and the open may be tried
// again later.
class DatabaseHeld : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database could not be opened, not even as a new empty file; the error
// box has been shown and the program must end.
class ProgramEndRequested : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Row states.
namespace state {
constexpr int kRecorded = 0;
constexpr int kClosed = 1;
constexpr int kSaving = 2;
}  // namespace state
namespace succed {
constexpr int kUndecided = 0;
constexpr int kReceived = 1;
constexpr int kFailed = 2;
}  // namespace succed

// One row of RevFile. `Handle` and `Succed` are empty in rows written before
// those columns existed.
struct RevRow {
  std::int32_t ID = 0;
  int State = 0;
  std::string iDate;  // "yyyy-MM-dd hh:nn:ss"
  std::optional<std::int64_t> Handle;
  std::optional<int> Succed;
  std::string QQ;
  std::string Nick;
  std::string Path;
  std::string Name;
  std::string File;
};

// An offer to record (statement 6).
struct NewOffer {
  platform::Hwnd handle = 0;  // the chat window
  std::string qq;             // receiving account
  std::string nick;
  std::string name;  // offered file or folder name
};

// One item of a save-all batch (statement 10).
struct SavingUpdate {
  std::int32_t id = 0;
  bool stateOnly = false;  // a resumed item: only State moves to 2
  std::string path;
  std::string file;
};

// "yyyy-MM-dd hh:nn:ss", the text form of every time in the database.
std::string FormatDbTime(const platform::LocalTime& t);

// How long the start waits for a database another program holds, and the
// pause between two tries.
inline constexpr std::uint32_t kStartWaitMs = 30000;
inline constexpr std::uint32_t kStartRetryPauseMs = 1000;
// Tries of a start that meets another error (I/O, full disk).
inline constexpr int kStartTries = 3;

class RecordStore {
 public:
  RecordStore(platform::Platform& os, std::string dataFolder, StoreSettings settings = {});
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Called by OpenDatabase once the tables are ready (the records view
  // refresh). An exception from it counts as a failed open.
  void setRefreshHandler(std::function<void()> refresh);

  // Lines for the diagnostics log ("OpenDatabase:...").
  void setLogHandler(std::function<void(const std::string&)> log);

  // Opens, creates and migrates the database. A file that is verifiably not
  // ours (another key, not a database, damaged, a RevFile without ID) is
  // moved aside under a new name (discardedTo) and replaced by an empty
  // database once. A database held by another program is waited for
  // (heldWait, kStartWaitMs unless set), then DatabaseHeld is thrown; other
  // errors are tried again a few times; then, or when the replacement fails
  // too, the error box is shown, the file is left as it is and
  // ProgramEndRequested is thrown. Missing indexes are created
  // afterwards and the view refreshed: their failures are only logged.
  void OpenDatabase(bool retry = false);
  // How long an open waits for a database another program holds.
  void setHeldWait(std::uint32_t ms) { heldWaitMs_ = ms; }
  // Where the last open moved an unusable file, if it did.
  const std::optional<std::string>& discardedTo() const { return discardedTo_; }
  bool isOpen() const;
  void close();
  // Full Windows path of the database file.
  std::string filePath() const;

  bool HasColumn(const std::string& table, const std::string& column);
  // Runs the ";"-separated statements of a fixed text in order; stops at the
  // first failing one (StoreError). Does nothing when the database is closed.
  void RunSqlScript(const std::string& text);

  // --- the statements ----------------------------------------------------
  // Queries throw StoreError when the database is not open; data-changing
  // statements then do nothing, and 6 to 8a give 0.

  // 4: removes rows left recorded without a target and without an outcome;
  // rows that got a target are left for the watcher to decide.
  void DeleteUnfinished();
  // 5: pending rows (State not 1, Succed 0) of this window and name.
  std::vector<RevRow> FindPendingOffer(platform::Hwnd handle, const std::string& name);
  // 6: replaces those rows by a new row in State 0; the new ID.
  // `keep`: rows of offers met earlier in the same scan; another offer of
  // the same name listed at the same time is a file of its own, not a repeat.
  // Offers of the window and name given up after their attempts.
  std::vector<RevRow> FindGivenUp(platform::Hwnd handle, const std::string& name);
  // Rows that never got a target.
  std::vector<RevRow> RecordedRows();
  // Removes a recorded row (State 0, Succed 0) whose offer was given up
  // again after an earlier row already closed failed for it.
  void DeleteRecorded(std::int32_t id);
  std::int32_t RecordOffer(const NewOffer& offer, const std::vector<std::int32_t>& keep = {});
  // 7: the newest closed, failed, saved row of this account and name.
  std::optional<RevRow> FindFailedResume(const std::string& qq, const std::string& name);
  // 8 / 8a: reopens that row (State 2, Succed 0) and gives its ID; 0 for none.
  // `window`: the chat window that offers the resume, when known.
  std::int32_t ReopenFailed(std::optional<std::int32_t> id, std::optional<platform::Hwnd> window = {});
  // The target a dialog is about to be given, on a recorded row (State
  // stays 0); and the recorded rows that have one.
  void NoteTarget(std::int32_t id, const std::string& path, const std::string& file);
  std::vector<RevRow> TargetedRecorded();
  // 9: State 2 with the target.
  void MarkSaving(std::int32_t id, const std::string& path, const std::string& file);
  // 10: the rows of a save-all batch, in order; stops at the first error.
  void MarkSavingBatch(const std::vector<SavingUpdate>& items);
  // 11: the saving rows of the chat window with the greatest handle.
  std::vector<RevRow> SavingRowsOfOneWindow();
  // The windows with saving rows, the one 11 would take first; and the
  // saving rows of one of them.
  std::vector<std::int64_t> SavingWindows();
  std::vector<RevRow> SavingRowsOfWindow(std::int64_t handle);
  // 12: the outcome of one row.
  void SetOutcome(std::int32_t id, int succedValue);
  // 13: closes the rows.
  void CloseRows(const std::vector<std::int32_t>& ids);
  // 14: the 100 newest received rows, newest first.
  std::vector<RevRow> NewestReceived();
  // 15: received rows recorded after `from` and not after `to`
  // (both "yyyy-MM-dd hh:nn:ss").
  std::int64_t CountReceived(const std::string& from, const std::string& to);
  // 16: removes every row.
  void ClearAll();
  // True when an open row not yet received, or a failed row that a resume
  // may reopen, has `file` as its target, so a second offer must not be
  // given the same target.
  bool TargetInTransfer(const std::string& file);

 private:
  void openConnection();
  void prepareWithRetries(bool retry);
  void prepareTables();
  void checkColumns();
  void createMissingIndexes();
  void refreshView();
  void discard(bool retry, const std::string& reason);
  [[noreturn]] void fail(const std::string& reason);
  [[noreturn]] void heldTooLong(const std::string& reason);
  // Busy or locked, or an existing file that cannot be opened just now (on
  // Windows a file another program holds without sharing).
  bool heldByAnother(const StoreError& e);
  void log(const std::string& line);
  std::string now();

  platform::Platform& os_;
  std::string dataFolder_;
  StoreSettings settings_;
  std::unique_ptr<platform::ILock> lock_;  // the connection lock
  std::unique_ptr<Connection> db_;
  std::function<void()> refresh_;
  std::function<void(const std::string&)> log_;
  std::optional<std::string> discardedTo_;
  std::uint32_t heldWaitMs_ = kStartWaitMs;
};

}  // namespace fetchora::store
