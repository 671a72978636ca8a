// Runs a scenario given as text on a fresh simulated desktop and returns
// its report.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "app/sim/runner.h"
#include "app/sim/scenario.h"

namespace fetchora::simrun {

inline nlohmann::json RunScenarioText(const std::string& text,
                                      std::optional<std::uint64_t> interleaveSeed = std::nullopt) {
  const Scenario sc = ParseScenario(text, "test.json");
  // The random part keeps test processes that run side by side out of each other's folders.
  const auto dir =
      std::filesystem::temp_directory_path() / ("fetchora-run-" + std::to_string(std::random_device{}()));
  RunOptions o;
  o.root = (dir / "drives").string();
  o.reportPath = (dir / "report.json").string();
  o.interleaveSeed = interleaveSeed;
  // The result comes back only through the file at reportPath, so it has to be parsed before the
  // folder is removed.
  RunScenario(sc, o);
  std::ifstream in(o.reportPath);
  // A missing or broken report makes parse throw instead of giving an empty result.
  nlohmann::json report = nlohmann::json::parse(in);
  std::filesystem::remove_all(dir);
  return report;
}

}  // namespace fetchora::simrun
