// Whether the offers of a chat window may go through QQ's all-offers folder
// dialog. There QQ writes each file under its offered name exactly as it
// stands ("..\x.txt" climbs out, "CON" names a device), so the dialog is
// used only when that name is already a safe one and the shared folder is
// written the way Windows resolves it: then every file lands where its
// record says. Otherwise the offers are saved one by one, each under a
// cleaned name.
#pragma once

#include <vector>

#include "core/shared_records.h"
#include "platform/clock.h"

namespace fetchora::engine {

// True when cleaning leaves every new offer's name as QQ lists it
// unchanged and the first offer's expanded folder template is a normal
// path. Resumed offers ("继续") go where they were going and are not asked.
bool OffersNamedForOneFolder(platform::IClock& clock, const std::vector<core::TSaveFile>& offers);

}  // namespace fetchora::engine
