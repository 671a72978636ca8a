// Another program holding the record database for a while (a backup tool, a
// virus scanner): the scenario action "db.lock".
#pragma once

#include <cstdint>
#include <string>

#include "platform/sim/desktop.h"

namespace fetchora::simrun {

// Takes an exclusive lock on the database file at the Windows path `file`
// with its own connection and lets it go `ms` simulated milliseconds later.
// False when there is no such file; a lock the program holds at that moment
// leaves the file as it is.
bool HoldDatabaseLocked(sim::SimDesktop& desk, const std::string& file, const std::string& password,
                        std::uint32_t ms);

}  // namespace fetchora::simrun
