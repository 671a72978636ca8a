// A scenario file of the simulated desktop: what exists at the start and the
// timed steps of the user and the QQ side.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::simrun {

// A scenario that cannot be read; the text names the fault and where it is.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Answer {
  std::string contains;
  nlohmann::json answer;  // "yes", "no", "ok", "cancel", {"text":..}, {"path":..,"filter":..}
};

struct QQClient {
  std::string account;
  std::string exe;
};

struct Step {
  std::uint64_t at = 0;
  std::string action;     // the "do" field
  nlohmann::json args;    // the whole step object
  std::string where;      // "steps[3]", for messages
  std::size_t index = 0;  // its place in the file's steps
};

struct Scenario {
  platform::LocalTime start{2015, 11, 20, 9, 0, 0, 0, 5};
  double speed = 0;
  std::uint64_t until = 60000;
  std::uint64_t interleaveSeed = 0;  // 0: the fixed order of threads
  std::uint32_t diskSyncMs = 0;      // simulated ms a sync of the database takes
  std::int32_t screenWidth = 1920;
  std::int32_t screenHeight = 1080;
  std::int32_t dpi = 96;
  std::map<std::string, std::string> env;
  std::string desktopFolder;
  std::vector<std::pair<std::string, std::string>> files;
  // Text values in the registry before the run: "HKLM\key\name" -> data.
  std::vector<std::pair<std::string, std::string>> registry;
  // The user has administrator rights (default: a standard user, whose
  // writes under HKLM are refused).
  bool administrator = false;
  std::vector<Answer> answers;
  std::vector<QQClient> qq;
  std::vector<Step> steps;  // in file order; run by `at`, ties in file order
};

// Reads and checks a scenario; throws ScenarioError. `name` is used in
// messages (the file's path).
Scenario ParseScenario(const std::string& text, const std::string& name);
Scenario LoadScenarioFile(const std::string& path);

// "yyyy-MM-dd hh:nn:ss" -> local time; throws ScenarioError.
platform::LocalTime ParseLocalTime(const std::string& text, const std::string& where);
platform::Rect RectOf(const nlohmann::json& v);

}  // namespace fetchora::simrun
