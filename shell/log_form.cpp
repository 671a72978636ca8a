/*
 * Keeps the lines of four log channels in memory and clears or joins them per channel; numbers
 * outside 0 to 3 are ignored or give an empty text.
 */
#include "shell/log_form.h"

namespace fetchora::shell {

void TLogForm::appendLine(int channel, const std::string& text) {
  if (channel < 0 || channel > 3) return;
  panes_[channel].push_back(text);
}

void TLogForm::N1Click(int focusedChannel) {
  if (focusedChannel >= 0 && focusedChannel <= 3) panes_[focusedChannel].clear();
}

std::string TLogForm::N2Text(int focusedChannel) const {
  if (focusedChannel < 0 || focusedChannel > 3) return {};
  std::string text;
  for (std::size_t i = 0; i < panes_[focusedChannel].size(); ++i) {
    // Separates lines only: "a", "b" become "a\r\nb".
    if (i) text += "\r\n";
    text += panes_[focusedChannel][i];
  }
  return text;
}

}  // namespace fetchora::shell
