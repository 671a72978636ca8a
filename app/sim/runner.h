// Runs one scenario on a fresh simulated desktop and writes its report.
#pragma once

#include <string>

#include "app/sim/scenario.h"

namespace fetchora::simrun {

struct RunOptions {
  std::string reportPath;  // empty: standard output
  std::string root;        // empty: a new temporary folder, printed on stderr
};

void RunScenario(const Scenario& scenario, const RunOptions& options);

}  // namespace fetchora::simrun
