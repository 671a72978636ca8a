// Checks on the log lines of a scenario report (report["log"]["<pane>"]).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace fetchora::testing {

// Whether the pane shows exactly this line.
inline bool HasLine(const nlohmann::json& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

// How many of the pane's lines hold `part`.
inline int CountLinesWith(const nlohmann::json& lines, const std::string& part) {
  int n = 0;
  for (const auto& l : lines) n += l.get<std::string>().find(part) != std::string::npos;
  return n;
}

}  // namespace fetchora::testing
