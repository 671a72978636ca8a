// The report of a scenario run (JSON).
#pragma once

#include <nlohmann/json.hpp>

#include "app/sim/run_state.h"
#include "app/sim/runner_desktop.h"
#include "app/sim/scenario.h"

namespace fetchora::simrun {

nlohmann::json BuildReport(RunnerDesktop& desk, RunState& state, const Scenario& sc, nlohmann::json chats);

}  // namespace fetchora::simrun
