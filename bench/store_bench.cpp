// The record database's statements on a table of a million rows, each on the
// same file with its indexes (Arg 1) and without them (Arg 0): the ones that
// run per offer (record, find by window and name, resume lookup), per save
// (is this target taken?), per watcher cycle (the window list and one
// window's saving rows) and per refresh (the records list, today's count).
// Each should stay under 5 ms with its index.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "platform/sim/desktop.h"
#include "store/record_statements.h"
#include "store/record_store.h"
#include "store/sqlite_connection.h"

namespace fetchora::store {
namespace {

constexpr std::int64_t kRows = 1'000'000;
constexpr const char* kFolder = "C:\\Bench\\Morvane\\";
constexpr const char* kPassword = "qmtv";
const std::chrono::sys_seconds kNow =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours{12};

platform::LocalTime localTimeOf(std::chrono::sys_seconds at) {
  const auto day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{at - day};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          0,
          0};
}

std::string nameOf(std::int64_t i) {
  return "file" + std::to_string(i) + ".zip";
}
std::string qqOf(std::int64_t i) {
  return "1000" + std::to_string(i % 3);
}
std::string fileOf(std::int64_t i) {
  return "D:\\接收\\联系人" + std::to_string(i % 1000) + "\\" + nameOf(i);
}
// Every 50th row failed (2 %), every 25,000th is still saving, the rest
// were received; one row every 31 s going back from now.
bool failedRow(std::int64_t i) {
  return i % 50 == 0 && i % 25000 != 0;
}

// The two files, made once per run: the rows are written in one transaction
// into a file without indexes, which is copied; the store's open then builds
// the indexes of the original.
class BenchFiles {
 public:
  BenchFiles() : root_(freshFolder()), desk_(desktopOptions(root_)) {
    desk_.kernel().run([this] { make(); }, desk_.addProcess("C:\\Bench\\Fetchora.exe"), std::nullopt);
    desk_.kernel().halt();
    with_ = std::make_unique<Connection>(desk_.files().nativePath(path()), kPassword);
    without_ = std::make_unique<Connection>(desk_.files().nativePath(path() + ".plain"), kPassword);
  }
  ~BenchFiles() {
    with_.reset();
    without_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Connection& db(bool indexed) { return indexed ? *with_ : *without_; }
  double fillMs = 0;
  double indexMs = 0;

 private:
  static std::filesystem::path freshFolder() {
    return std::filesystem::temp_directory_path() /
           ("fetchora-bench-" + std::to_string(std::random_device{}()));
  }
  static sim::SimDesktopOptions desktopOptions(const std::filesystem::path& root) {
    sim::SimDesktopOptions o;
    o.root = root;
    return o;
  }
  std::string path() const { return std::string(kFolder) + "mvData.dll"; }
  // On the simulated desktop's first thread: the store makes the file, the
  // rows go in without indexes, and a second open builds them.
  void make() {
    desk_.files().forceDirectories(kFolder);
    auto store = std::make_unique<RecordStore>(desk_, kFolder);
    store->OpenDatabase();
    store->RunSqlScript(
        "DROP INDEX RevFile_StateHandle; DROP INDEX RevFile_StateSucced;"
        "DROP INDEX RevFile_StateSuccedDate; DROP INDEX RevFile_FileNoCase; DROP INDEX RevFile_Resume");
    store->close();
    const auto start = std::chrono::steady_clock::now();
    fill();
    fillMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::copy_file(desk_.files().nativePath(path()), desk_.files().nativePath(path() + ".plain"));
    const auto indexing = std::chrono::steady_clock::now();
    store->OpenDatabase();
    indexMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - indexing).count();
    store->close();
  }
  void fill() {
    Connection db(desk_.files().nativePath(path()), kPassword);
    db.runScript("PRAGMA synchronous=OFF; BEGIN");
    Statement insert(db,
                     "INSERT INTO RevFile(State,iDate,Handle,Succed,QQ,Nick,Path,Name,File) "
                     "VALUES(?,?,?,?,?,'联系人','D:\\接收',?,?)");
    for (std::int64_t i = 0; i < kRows; ++i) {
      const bool saving = i % 25000 == 0;
      insert.bind(1, saving ? state::kSaving : state::kClosed)
          .bind(2, FormatDbTime(localTimeOf(kNow - std::chrono::seconds((kRows - i) * 31))))
          .bind(3, 0x10000 + i % 97)
          .bind(4, saving         ? succed::kUndecided
                   : failedRow(i) ? succed::kFailed
                                  : succed::kReceived)
          .bind(5, qqOf(i))
          .bind(6, nameOf(i))
          .bind(7, fileOf(i));
      insert.run();
      insert.reset();
    }
    db.runScript("COMMIT");
  }

  std::filesystem::path root_;
  sim::SimDesktop desk_;
  std::unique_ptr<Connection> with_;
  std::unique_ptr<Connection> without_;
};

BenchFiles& benchFiles() {
  static BenchFiles files;
  return files;
}

void label(benchmark::State& st) {
  st.SetLabel(st.range(0) ? "with index" : "without index");
}

// Steps a query to its end, once per iteration.
template <typename Bind>
void runQuery(benchmark::State& st, const char* sql, Bind bind) {
  Statement q(benchFiles().db(st.range(0) != 0), sql);
  bind(q);
  std::int64_t rows = 0;
  for (auto _ : st) {
    while (q.step()) ++rows;
    q.reset();
  }
  st.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
  label(st);
}

// Per save, under the work lock: a failed row's target counts as taken.
void BM_TargetInTransfer(benchmark::State& st) {
  runQuery(st, sql::kCountTargetInTransfer,
           [](Statement& q) { q.bind(1, "d:\\接收\\联系人50\\FILE500050.zip"); });
}

// Per "继续接收" offer: the failed row of that account and name.
void BM_FailedResume(benchmark::State& st) {
  runQuery(st, sql::kSelectFailedResume,
           [](Statement& q) { q.bind(1, qqOf(500050)).bind(2, nameOf(500050)); });
}

// Per "另存为" offer: the pending rows of the window and name.
void BM_FindPendingOffer(benchmark::State& st) {
  runQuery(st, sql::kSelectPending, [](Statement& q) { q.bind(1, 0x10000 + 7).bind(2, nameOf(7)); });
}

// Per watcher cycle: the windows with saving rows, and one window's rows.
void BM_WatcherWindowList(benchmark::State& st) {
  runQuery(st, sql::kSelectSavingWindows, [](Statement&) {});
}
void BM_WatcherSavingRows(benchmark::State& st) {
  runQuery(st, sql::kSelectSavingOfOneWindow, [](Statement&) {});
}

// Per refresh.
void BM_NewestReceived(benchmark::State& st) {
  runQuery(st, sql::kSelectNewestReceived, [](Statement&) {});
}
void BM_TodaysCount(benchmark::State& st) {
  runQuery(st, sql::kCountReceived,
           [](Statement& q) { q.bind(1, "2026-12-15 00:00:00").bind(2, "2026-12-15 12:00:00"); });
}

// Per "另存为" offer: statement 6 as the store runs it, one transaction with
// the file's default durability. The row replaces the one of the iteration
// before (same window and name), so the table keeps its size.
void BM_RecordOffer(benchmark::State& st) {
  Connection& db = benchFiles().db(st.range(0) != 0);
  Statement remove(db, sql::kDeletePending);
  remove.bind(1, 0x20000).bind(2, "offered.zip");
  Statement insert(db, sql::kInsertOffer);
  insert.bind(1, "2026-12-15 12:00:00")
      .bind(2, "10001")
      .bind(3, "联系人")
      .bind(4, "offered.zip")
      .bind(5, 0x20000);
  Statement last(db, sql::kSelectLastId);
  for (auto _ : st) {
    db.runScript("BEGIN");
    remove.run();
    remove.reset();
    insert.run();
    insert.reset();
    benchmark::DoNotOptimize(last.step());
    last.reset();
    db.runScript("COMMIT");
  }
  label(st);
}

// The one-off costs of the run: filling the file and building its indexes
// (what the first start after an update spends on an old file).
void BM_BuildFiles(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(&benchFiles());
  st.counters["fill_ms"] = benchFiles().fillMs;
  st.counters["index_build_ms"] = benchFiles().indexMs;
}

BENCHMARK(BM_BuildFiles)->Iterations(1);
BENCHMARK(BM_TargetInTransfer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FailedResume)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPendingOffer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordOffer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatcherWindowList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatcherSavingRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewestReceived)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TodaysCount)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fetchora::store

BENCHMARK_MAIN();
