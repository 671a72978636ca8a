/*
 * Wraps an SQLCipher connection and its statements so that errors surface as exceptions. The
 * results of preparing, binding and stepping go through Connection::check, which turns a failure
 * into StoreError, or into the exception the busy wait threw while the library was running. A
 * Statement borrows its Connection for that check, so the Connection must outlive its use.
 */
#include "store/sqlite_connection.h"

#ifdef FETCHORA_HAVE_SQLCIPHER

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1  // declares sqlite3_key
#endif
#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <utility>

#include "store/record_store.h"

namespace fetchora::store {
namespace {

bool sameIgnoringAsciiCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Connection::Connection(const std::string& nativePath, const std::string& key) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  int rc = sqlite3_open_v2(nativePath.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still hand out a handle, which holds the message, so the text is copied
    // before closing. The destructor does not run after a throwing constructor, hence the close
    // here.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + nativePath + ": " + message, rc);
  }
  // The key has to be set before the first access to the database's pages.
  rc = sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
  if (rc != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot set the database key: " + message, rc);
  }
}

Connection::~Connection() {
  sqlite3_close_v2(db_);
}

void Connection::check(int rc, const std::string& during) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  // A wait that threw made the statement fail as busy, and its exception is the real cause. The
  // exchange empties the slot so that a later error does not throw it again.
  if (fromBusyWait_) std::rethrow_exception(std::exchange(fromBusyWait_, nullptr));
  throw StoreError(during + ": " + sqlite3_errmsg(db_), rc);
}

void Connection::setBusyWait(std::function<bool(int)> wait) {
  busyWait_ = std::move(wait);
  // The library keeps this pointer, which stays valid because a Connection cannot be copied or
  // moved. An empty wait removes the handler, and a lock then fails at once.
  sqlite3_busy_handler(db_, busyWait_ ? &Connection::onBusy : nullptr, this);
}

// Called from inside the library: nothing may unwind through it, so an
// exception of the wait is kept and thrown again once the statement is back.
int Connection::onBusy(void* self, int count) {
  auto* c = static_cast<Connection*>(self);
  try {
    return c->busyWait_(count) ? 1 : 0;
  } catch (...) {
    c->fromBusyWait_ = std::current_exception();
    return 0;
  }
}

void Connection::runScript(const std::string& text) {
  const char* next = text.c_str();
  while (*next) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    check(sqlite3_prepare_v2(db_, next, -1, &raw, &tail), "prepare");
    // Moved on before the null test, otherwise trailing white space would loop forever.
    next = tail;
    if (!raw) continue;  // white space or a lone ";"
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(raw);
    // Finalized before the check, which may throw and would then leak the statement.
    sqlite3_finalize(raw);
    check(rc, "execute");
  }
}

std::int64_t Connection::lastInsertRowId() {
  return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(Connection& db, const std::string& sql) : db_(db) {
  db_.check(sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr),
            "prepare");
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
  db_.check(sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes the library copy the text, so the caller's string may go once bind
  // returns.
  db_.check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
            "bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  db_.check(rc, "execute");
  return rc == SQLITE_ROW;
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // The result is ignored: it repeats the error of the last step, which step() has already thrown.
  sqlite3_reset(stmt_);
}

int Statement::columnCount() const {
  return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

int Statement::columnIndex(const std::string& name) const {
  for (int i = 0; i < columnCount(); ++i) {
    const char* n = sqlite3_column_name(stmt_, i);
    if (n && sameIgnoringAsciiCase(name, n)) return i;
  }
  return -1;
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
  // Read before the byte count, because the read may convert the value and the count must fit the
  // converted text.
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

}  // namespace fetchora::store

#endif  // FETCHORA_HAVE_SQLCIPHER
