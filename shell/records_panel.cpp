/*
 * Shows the day count, or does nothing without a RevNum control.
 */
#include "shell/records_panel.h"

namespace fetchora::shell {

void FormRecordsPanel::setDayCount(const std::string& text) {
  if (Control* c = form_.find("RevNum")) c->setCaption(text);
}

}  // namespace fetchora::shell
