/*
 * Opens stores on the test platform and brings rows to a wanted state through the store's own
 * calls, so tests work on rows as the store makes them.
 */
#include "store_fixture.h"

namespace fetchora::store::testing {

StoreTest::StoreTest() {}

StoreSettings StoreTest::testSettings() {
  StoreSettings s;
  s.password = "qmtv";
  s.supportQQ = "800012345";
  return s;
}

std::unique_ptr<RecordStore> StoreTest::makeStore(StoreSettings settings) {
  return std::make_unique<RecordStore>(os, kDataFolder, std::move(settings));
}

void StoreTest::openQuickStore() {
  store = makeStore();
  store->OpenDatabase();
  // Runs after OpenDatabase because these settings act on the open connection.
  store->RunSqlScript("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY");
}

std::int32_t StoreTest::addRow(int stateValue, int succedValue, const std::string& name,
                               platform::Hwnd handle, const std::string& qq) {
  std::int32_t id = store->RecordOffer({handle, qq, "nick", name});
  // A row that is only recorded stops here, so its succedValue is not used.
  if (stateValue == state::kRecorded) return id;
  store->MarkSaving(id, "D:\\in", "D:\\in\\" + name);
  if (succedValue != succed::kUndecided) store->SetOutcome(id, succedValue);
  if (stateValue == state::kClosed) store->CloseRows({id});
  return id;
}

}  // namespace fetchora::store::testing
