// A record store on the test platform, with helpers to fill it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_platform.h"
#include "store/record_store.h"

namespace fetchora::store::testing {

inline constexpr const char* kDataFolder = "C:\\Users\\tester\\AppData\\Roaming\\Morvane\\";

class StoreTest : public ::testing::Test {
 protected:
  StoreTest();
  // A store on the data folder with these settings (password, support QQ).
  std::unique_ptr<RecordStore> makeStore(StoreSettings settings = testSettings());
  static StoreSettings testSettings();
  // makeStore + OpenDatabase, with durability traded for speed: the tests
  // write thousands of small transactions.
  void openQuickStore();
  // Adds a row that went the whole way to (State, Succed) and returns its ID.
  std::int32_t addRow(int stateValue, int succedValue, const std::string& name,
                      platform::Hwnd handle = 0x1001, const std::string& qq = "10001");
  std::string dbPath() const { return std::string(kDataFolder) + "mvData.dll"; }
  std::string fileBytes(const std::string& path) { return os.files_.readFile(path); }

  FakePlatform os;
  std::unique_ptr<RecordStore> store;
};

}  // namespace fetchora::store::testing
