// fetchora-sim SCENARIO.json [--out REPORT.json] [--root DIR]
//
// Runs the program against the simulated desktop as the scenario says and
// writes the report. Exit 0 when the scenario ran to its end, 2 when it
// cannot be read, 1 for an internal failure.
#include <cstdio>
#include <exception>
#include <string>

#include "app/sim/runner.h"
#include "app/sim/scenario.h"

int main(int argc, char** argv) {
  using namespace fetchora::simrun;
  std::string scenarioPath;
  RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out" || arg == "--root") && i + 1 < argc) {
      (arg == "--out" ? options.reportPath : options.root) = argv[++i];
    } else if (scenarioPath.empty() && arg.rfind("--", 0) != 0) {
      scenarioPath = arg;
    } else {
      std::fprintf(stderr, "usage: fetchora-sim SCENARIO.json [--out REPORT.json] [--root DIR]\n");
      return 2;
    }
  }
  if (scenarioPath.empty()) {
    std::fprintf(stderr, "usage: fetchora-sim SCENARIO.json [--out REPORT.json] [--root DIR]\n");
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
