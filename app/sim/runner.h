// Runs one scenario on a fresh simulated desktop and writes its report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/sim/scenario.h"

namespace fetchora::simrun {

struct RunOptions {
  std::string reportPath;  // empty: standard output
  std::string root;        // empty: a new temporary folder, printed on stderr
  // In place of the scenario's "interleave_seed".
  std::optional<std::uint64_t> interleaveSeed;
};

void RunScenario(const Scenario& scenario, const RunOptions& options);

}  // namespace fetchora::simrun
