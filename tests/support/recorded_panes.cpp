/*
 * Picks one channel out of the shared list of lines, keeping the order shown, and compares whole
 * lines, not parts of them.
 */
#include "tests/support/recorded_panes.h"

#include <algorithm>

namespace fetchora::testing {

std::vector<std::string> RecordedPanes::channel(int c) const {
  std::vector<std::string> out;
  for (const auto& [ch, text] : lines)
    if (ch == c) out.push_back(text);
  return out;
}

bool RecordedPanes::logged(int c, const std::string& line) const {
  const auto shown = channel(c);
  return std::find(shown.begin(), shown.end(), line) != shown.end();
}

}  // namespace fetchora::testing
