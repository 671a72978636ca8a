/*
 * Loads the newest received records into rows_ and lets the user open or export what was loaded.
 * The refresh fills rows_ and sets listOpen_; double-click and export read that copy without
 * asking the store again, so grid row n has to stay rows_[n]. An export goes from the Save dialog
 * through the extension, the overwrite question and the folder check to the write. Exceptions on
 * that way end in message boxes, while those of refreshing and clearing go to the caller.
 */
#include "store/records_view.h"

#include <cstdio>

#include "core/text.h"
#include "store/export/export_folder.h"

namespace fetchora::store {
namespace {

constexpr const char* kCaption = "Morvane软件";
constexpr const char* kErrorCaption = "错误";

// Suspends the grid's redrawing for its lifetime.
class GridUpdate {
 public:
  explicit GridUpdate(IRecordsPanel& panel) : panel_(panel) { panel_.beginGridUpdate(); }
  ~GridUpdate() { panel_.endGridUpdate(); }

 private:
  IRecordsPanel& panel_;
};

// The destructor puts the cursor back even when the write throws, and does so before the caller
// shows its message box.
class BusyCursor {
 public:
  explicit BusyCursor(IRecordsPanel& panel) : panel_(panel) { panel_.setBusyCursor(true); }
  ~BusyCursor() { panel_.setBusyCursor(false); }

 private:
  IRecordsPanel& panel_;
};

std::string formatDate(const platform::LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  return buf;
}

}  // namespace

const std::vector<ExportChoice> kExportChoices = {
    {"Excel 文档 (*.xls)", "*.xls", "xls", ExportFormat::Xls},
    {"文本文件 (*.txt)", "*.txt", "txt", ExportFormat::Text},
    {"Comma separated values (*.csv)", "*.CSV", "csv", ExportFormat::Csv},
    {"HTML file (*.htm)", "*.HTM", "htm", ExportFormat::Html},
    {"Word 文档 (*.rtf)", "*.RTF", "rtf", ExportFormat::Rtf},
};

std::string DefaultExportName(const platform::LocalTime& today) {
  return "Morvane《Fetchora》" + formatDate(today) + ".xls";
}

std::string WithExtension(const std::string& name, const std::string& extension) {
  // The last three UTF-16 units equal an ASCII extension only when they are
  // the last three bytes and all ASCII.
  bool matches = false;
  if (name.size() >= 3) {
    std::string tail = name.substr(name.size() - 3);
    bool ascii = true;
    for (unsigned char c : tail) ascii = ascii && c < 0x80;
    // For "xls", "list.XLS" stays as it is and "list.txt" becomes "list.txt.xls"; a name under
    // three bytes gets the extension too.
    matches = ascii && core::SameText(tail, extension);
  }
  return matches ? name : name + "." + extension;
}

RecordsView::RecordsView(platform::Platform& os, RecordStore& store, IRecordsPanel& panel)
    : os_(os), store_(store), panel_(panel) {}

void RecordsView::ActRefreshExecute() {
  if (!store_.isOpen()) return;
  {
    // Ends with this block, so the grid redraws before the count is queried, and also when the
    // store throws.
    GridUpdate update(panel_);
    rows_ = store_.NewestReceived();
    listOpen_ = true;
    panel_.showRows(MakeGridTable(rows_));
  }
  platform::LocalTime now = os_.clock().localTime();
  std::int64_t today = store_.CountReceived(formatDate(now) + " 00:00:00", FormatDbTime(now));
  panel_.setDayCount(std::to_string(today));
}

void RecordsView::BtnClearDBClick() {
  store_.ClearAll();
  ActRefreshExecute();
}

void RecordsView::BtnExportGridClick(IExportWindow& window) {
  window.showModal();
  OutToFile();
}

void RecordsView::OutToFile() {
  if (rows_.empty()) return;
  auto& dialogs = os_.dialogs();
  const platform::Hwnd owner = panel_.mainWindow();
  try {
    std::vector<platform::FileFilter> filters;
    for (const auto& c : kExportChoices) filters.push_back({c.description, c.pattern});
    auto chosen = dialogs.saveFile(owner, "", filters, "", DefaultExportName(os_.clock().localTime()));
    if (!chosen || core::Trim(chosen->path).empty()) return;
    // The filter index counts from 1 in the order of kExportChoices: 1 is xls, 5 is rtf; 0 and 6
    // end the export without a message.
    if (chosen->filterIndex < 1 || chosen->filterIndex > static_cast<int>(kExportChoices.size())) return;
    const ExportChoice& choice = kExportChoices[static_cast<std::size_t>(chosen->filterIndex - 1)];
    const std::string path = WithExtension(chosen->path, choice.extension);
    // Asked about the final path, since the added extension can name another file than the one
    // picked in the dialog.
    if (os_.files().exists(path)) {
      int answer = dialogs.messageBox(owner, "文件名已存在，是否覆盖   ", kCaption,
                                      platform::mb::kOkCancel | platform::mb::kIconInformation);
      if (answer != platform::mb::kIdOk) return;
    }
    exportTo(path, choice.format);
    dialogs.messageBox(owner, "导出成功  ", kCaption, platform::mb::kOk | platform::mb::kIconInformation);
  } catch (const ExportFolderMissing& e) {
    dialogs.messageBox(owner, e.what(), kCaption, platform::mb::kOk | platform::mb::kIconError);
  } catch (const std::exception& e) {
    dialogs.messageBox(owner, e.what(), kErrorCaption, platform::mb::kOk | platform::mb::kIconError);
  }
}

void RecordsView::exportTo(const std::string& path, ExportFormat format) {
  // Comes first so that a missing folder throws before the cursor changes or anything is written.
  CheckExportFolder(os_.files(), path);
  BusyCursor busy(panel_);
  os_.files().writeFile(path, ExportTable(format, MakeGridTable(rows_)));
}

void RecordsView::DBGridEh1DblClick() {
  if (!listOpen_) return;
  auto row = panel_.currentRow();
  // The row comes from the grid, so it is checked against rows_ before it serves as an index.
  if (!row || *row >= rows_.size()) return;
  const std::string& file = rows_[*row].File;
  if (file.empty() || !os_.files().fileExists(file)) return;
  os_.system().shellExecute(panel_.mainWindow(), "Open", file, "", "", platform::sw::kShowNormal);
}

}  // namespace fetchora::store
