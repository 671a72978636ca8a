// Builds without the SQLCipher library (a Windows build whose library has
// not been made yet): every attempt to open the database fails with
// "database unavailable", which takes the program down the error-box path.
#include "store/sqlite_connection.h"

#ifndef FETCHORA_HAVE_SQLCIPHER

#include "store/record_store.h"

namespace fetchora::store {
namespace {
constexpr int kUnavailable = 1;  // SQLITE_ERROR
[[noreturn]] void unavailable() {
  throw StoreError("database unavailable", kUnavailable);
}
}  // namespace

Connection::Connection(const std::string&, const std::string&) {
  unavailable();
}
Connection::~Connection() = default;
void Connection::setBusyWait(std::function<bool(int)>) {}
void Connection::check(int, const std::string&) {
  unavailable();
}
void Connection::runScript(const std::string&) {
  unavailable();
}
std::int64_t Connection::lastInsertRowId() {
  unavailable();
}

Statement::Statement(Connection& db, const std::string&) : db_(db) {
  unavailable();
}
Statement::~Statement() = default;
Statement& Statement::bind(int, std::int64_t) {
  unavailable();
}
Statement& Statement::bind(int, const std::string&) {
  unavailable();
}
bool Statement::step() {
  unavailable();
}
void Statement::run() {
  unavailable();
}
int Statement::columnCount() const {
  unavailable();
}
std::string Statement::columnName(int) const {
  unavailable();
}
int Statement::columnIndex(const std::string&) const {
  unavailable();
}
bool Statement::isNull(int) const {
  unavailable();
}
std::int64_t Statement::integer(int) const {
  unavailable();
}
std::string Statement::text(int) const {
  unavailable();
}

}  // namespace fetchora::store

#endif  // !FETCHORA_HAVE_SQLCIPHER
