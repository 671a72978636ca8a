// fetchora-sim SCENARIO.json [--out REPORT.json] [--root DIR] [--interleave-seed N]
//
// Runs the program against the simulated desktop as the scenario says and
// writes the report. Exit 0 when the scenario ran to its end, 2 when it
// cannot be read, 1 for an internal failure.
#include <cstdio>
#include <exception>
#include <string>

#include "app/sim/runner.h"
#include "app/sim/scenario.h"

namespace {
constexpr const char* kUsage =
    "usage: fetchora-sim SCENARIO.json [--out REPORT.json] [--root DIR] [--interleave-seed N]\n";
}  // namespace

int main(int argc, char** argv) {
  using namespace fetchora::simrun;
  std::string scenarioPath;
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out" || arg == "--root") && i + 1 < argc) {
      (arg == "--out" ? options.reportPath : options.root) = argv[++i];
    } else if (arg == "--interleave-seed" && i + 1 < argc) {
      const std::string value = argv[++i];
      if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "fetchora-sim: --interleave-seed: expected a whole number, not \"%s\"\n",
                     value.c_str());
        return 2;
      }
      options.interleaveSeed = std::stoull(value);
    } else if (scenarioPath.empty() && arg.rfind("--", 0) != 0) {
      scenarioPath = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (scenarioPath.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  Scenario scenario;
  try {
    scenario = LoadScenarioFile(scenarioPath);
  } catch (const ScenarioError& e) {
    std::fprintf(stderr, "fetchora-sim: %s\n", e.what());
    return 2;
  }
  try {
    RunScenario(scenario, options);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fetchora-sim: internal failure: %s\n", e.what());
    return 1;
  }
}
