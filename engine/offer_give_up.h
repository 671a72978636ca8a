// An offer past its bound of failed attempts: its row ends failed and is
// closed, the contact gets the failed message (when switched on), and the
// user is told why when the target could not be made.
#pragma once

#include "core/runtime.h"
#include "core/shared_records.h"
#include "engine/save_attempt.h"
#include "store/record_store.h"

namespace fetchora::engine {

// Database errors go to the caller; the offer then stays at its bound and
// the next failed attempt gives it up again.
void GiveUpOffer(core::Runtime& rt, const core::TGlobalConfig& GCF, store::RecordStore& db,
                 const core::TSaveFile& offer, const std::string& why, bool unusableTarget);

}  // namespace fetchora::engine
