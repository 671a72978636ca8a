// A thin RAII layer over one SQLite connection and its prepared statements.
// Not synchronised: the record store serialises every use with its lock.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace fetchora::store {

class Connection;

// One prepared statement; parameters are numbered from 1, columns from 0.
class Statement {
 public:
  Statement(Connection& db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, const std::string& value);
  // One step: true while a row is there.
  bool step();
  // Steps to the end, for a statement that returns no rows.
  void run();
  // Back to the start, parameters kept, to run again.
  void reset();

  int columnCount() const;
  std::string columnName(int column) const;
  // The column of that name (ASCII case ignored), or -1.
  int columnIndex(const std::string& name) const;
  bool isNull(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;

 private:
  Connection& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
 public:
  // Opens (creating when missing) the file at `nativePath` and sets its key.
  // No page is read yet: a wrong key shows at the first statement.
  Connection(const std::string& nativePath, const std::string& key);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs each ";"-separated statement of `text` in turn, stopping at the
  // first error.
  void runScript(const std::string& text);
  std::int64_t lastInsertRowId();

  // Throws StoreError with the connection's message when `rc` is an error.
  void check(int rc, const std::string& during);
  sqlite3* handle() { return db_; }

  // While another connection (another program, a backup tool) holds the
  // file locked, `wait` is called with the number of earlier calls; the
  // statement is tried again as long as it returns true. An exception it
  // throws comes out of the statement that was waiting.
  void setBusyWait(std::function<bool(int)> wait);

 private:
  static int onBusy(void* self, int count);

  sqlite3* db_ = nullptr;
  std::function<bool(int)> busyWait_;
  std::exception_ptr fromBusyWait_;
};

}  // namespace fetchora::store
