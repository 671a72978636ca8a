// The statements that run per offer, per save, per watcher cycle and per
// refresh are served by an index, as they are written (collation included),
// never by a walk through the whole table.
#include <gtest/gtest.h>

#include "store/record_statements.h"
#include "store/sqlite_connection.h"
#include "store_fixture.h"

namespace fetchora::store::testing {
namespace {

struct PlanCase {
  const char* label;
  const char* sql;
  const char* index;  // the index it must use; null: any, but no full scan
  bool sortsRows;     // may sort what the index found (a handful of groups)
};

// A line of the plan that walks the whole table rather than an index.
bool fullScan(const std::string& plan) {
  std::size_t at = 0;
  for (std::size_t end; (end = plan.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = plan.substr(at, end - at);
    if (line.rfind("SCAN", 0) == 0 && line.find("INDEX") == std::string::npos) return true;
  }
  return false;
}

class QueryPlan : public StoreTest, public ::testing::WithParamInterface<PlanCase> {
 protected:
  std::string planOf(const std::string& sql) {
    Connection db(os.files_.nativePath(dbPath()), "qmtv");
    Statement q(db, "EXPLAIN QUERY PLAN " + sql);
    std::string plan;
    while (q.step()) plan += q.text(q.columnIndex("detail")) + "\n";
    return plan;
  }
};

TEST_P(QueryPlan, UsesAnIndex) {
  store = makeStore();
  store->OpenDatabase();
  store->close();
  const std::string plan = planOf(GetParam().sql);
  if (GetParam().index) {
    EXPECT_NE(plan.find(std::string("INDEX ") + GetParam().index + " "), std::string::npos) << plan;
  }
  EXPECT_FALSE(fullScan(plan)) << plan;
  if (!GetParam().sortsRows) {
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, QueryPlan,
    ::testing::Values(PlanCase{"TargetInTransfer", sql::kCountTargetInTransfer, "RevFile_FileNoCase", false},
                      PlanCase{"FailedResume", sql::kSelectFailedResume, "RevFile_Resume", false},
                      PlanCase{"PendingOffer", sql::kSelectPending, nullptr, false},
                      PlanCase{"DeletePending", sql::kDeletePending, nullptr, false},
                      PlanCase{"SavingOfOneWindow", sql::kSelectSavingOfOneWindow, nullptr, false},
                      PlanCase{"SavingWindows", sql::kSelectSavingWindows, "RevFile_StateHandle", true},
                      PlanCase{"SavingOfWindow", sql::kSelectSavingOfWindow, nullptr, false},
                      PlanCase{"NewestReceived", sql::kSelectNewestReceived, nullptr, false},
                      PlanCase{"CountReceived", sql::kCountReceived, "RevFile_StateSuccedDate", false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace fetchora::store::testing
