// The records tab of the main window without its controls: the list of the
// hundred newest received files, today's count, clearing, opening a file on
// double-click and exporting the list. The Win32 window and the headless
// view implement IRecordsPanel; the logic here is the same for both.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "store/export/exporters.h"
#include "store/grid_columns.h"
#include "store/record_store.h"

namespace fetchora::store {

// What the records tab shows and where its boxes belong.
class IRecordsPanel {
 public:
  virtual ~IRecordsPanel() = default;
  // Suspends / resumes the grid's redrawing.
  virtual void beginGridUpdate() = 0;
  virtual void endGridUpdate() = 0;
  // The rows the grid shows, in the columns of kRecordColumns.
  virtual void showRows(const GridTable& table) = 0;
  // The grid's current row (0-based), none when the grid is empty.
  virtual std::optional<std::size_t> currentRow() = 0;
  // The text of today's counter (RevNum).
  virtual void setDayCount(const std::string& text) = 0;
  // The hourglass cursor on / off.
  virtual void setBusyCursor(bool busy) = 0;
  // The main window: owner of the boxes and dialogs.
  virtual platform::Hwnd mainWindow() = 0;
};

// The modal export window (TExportForm); however it is closed, the export
// goes on.
class IExportWindow {
 public:
  virtual ~IExportWindow() = default;
  virtual void showModal() = 0;
};

// One entry of the Save dialog's filter and what it exports.
struct ExportChoice {
  const char* description;
  const char* pattern;
  const char* extension;
  ExportFormat format;
};
extern const std::vector<ExportChoice> kExportChoices;

// The name the Save dialog proposes: "Morvane《Fetchora》yyyy-MM-dd.xls".
std::string DefaultExportName(const platform::LocalTime& today);
// Appends "." + extension unless the name's last three characters are the
// extension (ASCII case ignored).
std::string WithExtension(const std::string& name, const std::string& extension);

class RecordsView {
 public:
  RecordsView(platform::Platform& os, RecordStore& store, IRecordsPanel& panel);

  // Reloads the list (statement 14) and today's count (statement 15).
  // Errors go to the caller; the grid redraws again in any case.
  void ActRefreshExecute();
  // "清空记录": removes every row, then refreshes.
  void BtnClearDBClick();
  // "导出表格": the export window, then the export.
  void BtnExportGridClick(IExportWindow& window);
  // Asks for a file and writes the list in the chosen format.
  void OutToFile();
  // Opens the current row's file with its associated program.
  void DBGridEh1DblClick();

  bool listOpen() const { return listOpen_; }
  const std::vector<RevRow>& rows() const { return rows_; }

 private:
  void exportTo(const std::string& path, ExportFormat format);

  platform::Platform& os_;
  RecordStore& store_;
  IRecordsPanel& panel_;
  bool listOpen_ = false;
  std::vector<RevRow> rows_;
};

}  // namespace fetchora::store
