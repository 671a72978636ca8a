// The record database's hot queries on a large table: the watcher's query of
// one window's saving rows (every cycle, twice), the records list and
// today's count (every refresh). Each should stay well under 5 ms at a
// million rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

#include "fake_platform.h"
#include "store/record_store.h"
#include "store/sqlite_connection.h"

namespace fetchora::store {
namespace {

constexpr const char* kFolder = "C:\\Bench\\Morvane\\";
const std::chrono::sys_seconds kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours{12};

// A database of `rows` rows: nearly all received over the past year, some
// failed, a few dozen still saving in several chat windows.
class BenchDatabase {
 public:
  explicit BenchDatabase(std::int64_t rows) {
    os_.clock_.set(2026, 12, 15, 12, 0, 0);
    store_ = std::make_unique<RecordStore>(os_, kFolder);
    store_->OpenDatabase();
    store_->close();
    fill(rows);
    store_->OpenDatabase();
  }
  RecordStore& store() { return *store_; }

 private:
  void fill(std::int64_t rows) {
    Connection db(os_.files_.nativePath(std::string(kFolder) + "mvData.dll"), "qmtv");
    db.runScript("PRAGMA synchronous=OFF; BEGIN");
    Statement insert(db,
                     "INSERT INTO RevFile(State,iDate,Handle,Succed,QQ,Nick,Path,Name,File) "
                     "VALUES(?,?,?,?,'10001','联系人','D:\\接收',?,'D:\\接收\\f')");
    for (std::int64_t i = 0; i < rows; ++i) {
      // One row every 31 s going back from now: today holds the last ~1,400.
      const auto at = kNow - std::chrono::seconds((rows - i) * 31);
      const auto day = std::chrono::floor<std::chrono::days>(at);
      const std::chrono::year_month_day date{day};
      const std::chrono::hh_mm_ss time{at - day};
      platform::LocalTime t{static_cast<int>(date.year()),
                            static_cast<int>(static_cast<unsigned>(date.month())),
                            static_cast<int>(static_cast<unsigned>(date.day())),
                            static_cast<int>(time.hours().count()),
                            static_cast<int>(time.minutes().count()),
                            static_cast<int>(time.seconds().count()),
                            0,
                            0};
      bool saving = i % 25000 == 0;
      int stateValue = saving ? state::kSaving : state::kClosed;
      int succedValue = i % 50 == 0 ? succed::kFailed : succed::kReceived;
      insert.bind(1, stateValue)
          .bind(2, FormatDbTime(t))
          .bind(3, 0x10000 + i % 97)
          .bind(4, saving ? succed::kUndecided : succedValue)
          .bind(5, "file" + std::to_string(i) + ".zip");
      insert.run();
      insert.reset();
    }
    db.runScript("COMMIT");
  }

  testing::FakePlatform os_;
  std::unique_ptr<RecordStore> store_;
};

BenchDatabase& databaseOf(std::int64_t rows) {
  static std::map<std::int64_t, std::unique_ptr<BenchDatabase>> made;
  auto& db = made[rows];
  if (!db) db = std::make_unique<BenchDatabase>(rows);
  return *db;
}

void BM_WatcherSavingRows(benchmark::State& st) {
  auto& store = databaseOf(st.range(0)).store();
  for (auto _ : st) benchmark::DoNotOptimize(store.SavingRowsOfOneWindow());
}

void BM_NewestReceived(benchmark::State& st) {
  auto& store = databaseOf(st.range(0)).store();
  for (auto _ : st) benchmark::DoNotOptimize(store.NewestReceived());
}

void BM_TodaysCount(benchmark::State& st) {
  auto& store = databaseOf(st.range(0)).store();
  std::int64_t n = 0;
  for (auto _ : st)
    benchmark::DoNotOptimize(n = store.CountReceived("2026-12-15 00:00:00", "2026-12-15 12:00:00"));
  st.counters["today"] = static_cast<double>(n);
}

BENCHMARK(BM_WatcherSavingRows)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewestReceived)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TodaysCount)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fetchora::store

BENCHMARK_MAIN();
