// Log panes that keep every line shown, and the checks the tests make on
// them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics_log.h"

namespace fetchora::testing {

class RecordedPanes : public core::ILogPanes {
 public:
  std::vector<std::pair<int, std::string>> lines;
  void appendLine(int channel, const std::string& text) override { lines.emplace_back(channel, text); }

  // Lines of one log channel, in order.
  std::vector<std::string> channel(int c) const;
  // Whether one channel shows exactly this line.
  bool logged(int c, const std::string& line) const;
};

}  // namespace fetchora::testing
