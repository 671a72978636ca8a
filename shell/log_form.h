// The diagnostics window: four panes, one per log channel. It exists only
// between its opening (after the access code) and its closing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/diagnostics_log.h"

namespace fetchora::shell {

class TLogForm : public core::ILogPanes {
 public:
  // Pane names by channel: RzRichEdit0 .. RzRichEdit3.
  static std::string PaneName(int channel) { return "RzRichEdit" + std::to_string(channel); }

  void appendLine(int channel, const std::string& text) override;
  const std::vector<std::string>& pane(int channel) const { return panes_.at(channel); }
  // "清空" on the focused pane; "复制" gives its whole text.
  void N1Click(int focusedChannel);
  std::string N2Text(int focusedChannel) const;

 private:
  std::array<std::vector<std::string>, 4> panes_;
};

}  // namespace fetchora::shell
