// The records tab as the main window's form holds it: the grid's rows and
// today's count in RevNum.
#pragma once

#include <optional>

#include "shell/form.h"
#include "store/records_view.h"

namespace fetchora::shell {

class FormRecordsPanel : public store::IRecordsPanel {
 public:
  FormRecordsPanel(Form& form, platform::Hwnd mainWindow) : form_(form), mainWindow_(mainWindow) {}
  void beginGridUpdate() override {}
  void endGridUpdate() override {}
  void showRows(const store::GridTable& table) override { table_ = table; }
  std::optional<std::size_t> currentRow() override {
    if (table_.rows.empty()) return std::nullopt;
    return current_ < table_.rows.size() ? current_ : 0;
  }
  void setDayCount(const std::string& text) override;
  void setBusyCursor(bool) override {}
  platform::Hwnd mainWindow() override { return mainWindow_; }

  const store::GridTable& table() const { return table_; }
  void selectRow(std::size_t row) { current_ = row; }

 private:
  Form& form_;
  platform::Hwnd mainWindow_;
  store::GridTable table_;
  std::size_t current_ = 0;
};

// The export window shows nothing of its own here.
class SilentExportWindow : public store::IExportWindow {
 public:
  void showModal() override {}
};

}  // namespace fetchora::shell
