// Registration of one file offer met by the chat-window walk: the offer
// record for the save stage, backed by its row in the record database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "core/window_records.h"
#include "platform/accessibility.h"
#include "store/record_store.h"

namespace fetchora::engine {

// What a registration works with: the program, the configuration of the
// task, the record store, and the scan's offers and file-panel flag.
struct RegistrationContext {
  core::Runtime& rt;
  const core::TGlobalConfig& GCF;
  store::RecordStore& db;
  std::vector<core::TSaveFile>& WtFile;
  bool& HasFile;
};

// Registers the offer whose action node ("另存为" or "继续接收") is
// (ChIAcc, ChIVar) in the chat window `doHwd`: a new offer (isXuchuan 0)
// replaces the unfinished rows of the same window and name; a resumed one
// (isXuchuan 1) reopens the newest failed row of the same account and name.
// The offer joins WtFile unless the database is closed. Database and
// accessibility errors go to the caller. Always 1.
int AddRevArray(RegistrationContext& ctx, const core::TWinInfo& doHwd,
                const std::shared_ptr<platform::IAccObject>& ChIAcc, const platform::AccVariant& ChIVar,
                const std::string& FileName, const std::string& ActName, int isXuchuan);

}  // namespace fetchora::engine
