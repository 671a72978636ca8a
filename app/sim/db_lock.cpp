/*
 * Opens a second connection to the database file, begins an exclusive transaction on it and leaves
 * the commit to a simulated timer.
 */
#include "app/sim/db_lock.h"

#include <memory>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1  // declares sqlite3_key
#endif
#include <sqlcipher/sqlite3.h>

namespace fetchora::simrun {

namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

}  // namespace

bool HoldDatabaseLocked(sim::SimDesktop& desk, const std::string& file, const std::string& password,
                        std::uint32_t ms) {
  if (!desk.files().fileExists(file)) return false;
  const std::string path = desk.simFiles().nativePath(file);
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // Owned before the check, since SQLite can hand out a handle even when opening fails.
  auto db = std::make_shared<DatabaseHandle>(raw);
  if (opened != SQLITE_OK) return false;
  // The key must be set before the first statement touches the file.
  sqlite3_key(raw, password.data(), static_cast<int>(password.size()));
  if (sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return true;
  // The captured pointer keeps the connection, and so the lock, until the timer runs.
  desk.kernel().after(ms, [db] { sqlite3_exec(db->get(), "COMMIT", nullptr, nullptr, nullptr); });
  return true;
}

}  // namespace fetchora::simrun
