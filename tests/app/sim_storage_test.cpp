// The simulated disk under the database: a process killed at any moment of
// its writes leaves what SQLite leaves after a real crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

#include "app/sim/sim_storage.h"
#include "platform/sim/kernel.h"

namespace fetchora::simrun {
namespace {

constexpr platform::ProcessId kProgram = 7;
constexpr std::uint32_t kSyncMs = 3;
// A raw key: encrypted pages as the program's, without the key derivation's
// time at every open.
constexpr const char* kKey = "x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'";

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
}

struct AfterKill {
  bool hotJournal = false;  // a transaction was in flight
  std::string integrity;
  std::int64_t rows = -1;  // -1: no table yet
  int lost = 0;            // writes the disk had not kept
};

// The program writes one row, then a hundred in one transaction; it is
// killed `killAt` ms into the run. Then another process opens the file.
AfterKill KillAt(const std::filesystem::path& file, std::uint64_t killAt, bool loseUnsynced,
                 std::uint64_t seed) {
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + "-journal");
  AfterKill out;
  {
    sim::Kernel kernel;
    SimStorage storage(kernel);
    storage.setSyncMs(kSyncMs);
    std::mt19937_64 random(seed);
    kernel.at(killAt, [&] {
      kernel.kill(kProgram);
      out.lost = storage
                     .kill(kProgram, loseUnsynced ? std::function<bool()>([&] { return random() % 2 == 0; })
                                                  : std::function<bool()>())
                     .lost;
    });
    kernel.run(
        [&] {
          sqlite3* db = nullptr;
          sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
          sqlite3_key(db, kKey, static_cast<int>(std::strlen(kKey)));
          Exec(db, "CREATE TABLE RevFile(ID integer PRIMARY KEY, Name text)");
          Exec(db, "INSERT INTO RevFile(Name) VALUES('first')");
          Exec(db, "BEGIN");
          for (int i = 0; i < 100; ++i) Exec(db, "INSERT INTO RevFile(Name) VALUES(hex(randomblob(200)))");
          Exec(db, "COMMIT");
          sqlite3_close(db);
        },
        kProgram, 10000);
    out.hotJournal = std::filesystem::exists(file.string() + "-journal");
    // The next start, on the same disk.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, kKey, static_cast<int>(std::strlen(kKey)));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM RevFile", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out.rows = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  return out;
}

class KilledWrites : public ::testing::TestWithParam<bool> {};

// At every moment of the writes, the next open finds an intact database
// that holds each transaction whole or not at all, whether the disk kept
// the writes not yet synced (a process's end) or lost some of them.
TEST_P(KilledWrites, LeaveEachTransactionWholeOrAbsent) {
  const bool loseUnsynced = GetParam();
  const auto dir =
      std::filesystem::temp_directory_path() / ("sim-storage-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  int inFlight = 0, lost = 0;
  for (std::uint64_t at = 0; at <= 15 * kSyncMs; ++at) {
    const AfterKill r = KillAt(dir / "mvData.dll", at, loseUnsynced, at);
    if (r.rows == -1) continue;  // killed before the table was there
    EXPECT_EQ(r.integrity, "ok") << at;
    EXPECT_TRUE(r.rows == 0 || r.rows == 1 || r.rows == 101)
        << "killed at " << at << ": " << r.rows << " rows";
    if (r.hotJournal) ++inFlight;
    lost += r.lost;
  }
  EXPECT_EQ(lost > 0, loseUnsynced);
  EXPECT_GT(inFlight, 0) << "no kill landed inside a transaction";
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Disk, KilledWrites, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SomeUnsyncedLost" : "AllKept"; });

}  // namespace
}  // namespace fetchora::simrun
