/*
 * Runs a RecordsView against a real record store on the test platform and a panel that records
 * what it is told, then checks the grid, the day count, the shell calls, the dialogs and the files
 * written. A typical test adds rows through the store, calls ActRefreshExecute to bring them into
 * the view, and then triggers one action. Dialog answers are set before that action, because the
 * dialogs are answered while the call runs. The parameterised suite covers how a chosen name and
 * filter become a file name.
 */
#include "store/records_view.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace fetchora::store::testing {
namespace {

using platform::mb::kIdCancel;
using platform::mb::kIdOk;

class FakePanel : public IRecordsPanel {
 public:
  void beginGridUpdate() override { ++depth; }
  void endGridUpdate() override { --depth; }
  void showRows(const GridTable& t) override { table = t; }
  std::optional<std::size_t> currentRow() override { return current; }
  void setDayCount(const std::string& text) override { dayCount = text; }
  void setBusyCursor(bool busy) override { busyChanges.push_back(busy); }
  // A recognisable handle: the export tests expect it as the owner of the message box.
  platform::Hwnd mainWindow() override { return 0x77; }

  // Back at zero once each begin has had its end, so a refresh that left the grid locked would
  // show here.
  int depth = 0;
  GridTable table;
  std::optional<std::size_t> current;
  // No count looks like this, so a dash still present means that no count was set, which differs
  // from a count of "0".
  std::string dayCount = "-";
  std::vector<bool> busyChanges;
};

class ViewTest : public StoreTest {
 protected:
  // The store has to exist first, since the view is built on the object behind the pointer.
  void SetUp() override {
    openQuickStore();
    view = std::make_unique<RecordsView>(os, *store, panel);
  }
  // A received row whose file is `file`.
  void addReceived(const std::string& name, const std::string& file) {
    // The id from the offer carries the row through the later steps. The path is only recorded, so
    // a test can name a file that does not exist.
    std::int32_t id = store->RecordOffer({1, "10001", "小红", name});
    store->MarkSaving(id, "D:\\in", file);
    store->SetOutcome(id, succed::kReceived);
    store->CloseRows({id});
  }
  // The overwrite test calls this once and exports twice, so it relies on the answer outlasting a
  // single dialog.
  void chooseFile(const std::string& path, int filter) { os.dialogs_.saveAnswer = {path, filter}; }

  FakePanel panel;
  // Declared after the panel, with the store and the platform in the base class, so the view is
  // destroyed before everything it was given.
  std::unique_ptr<RecordsView> view;
};

TEST_F(ViewTest, RefreshShowsReceivedRowsInGridColumnsAndTodaysCount) {
  // Midnight is the boundary case: the grid lists this row too, which makes two rows, but the
  // count stays at 1.
  os.clock_.set(2026, 12, 15, 0, 0, 0);
  addReceived("midnight.txt", "D:\\in\\midnight.txt");
  os.clock_.set(2026, 12, 15, 8, 9, 10);
  addReceived("报告.docx", "D:\\in\\报告.docx");
  view->ActRefreshExecute();

  EXPECT_EQ(panel.depth, 0);
  EXPECT_EQ(panel.table.titles, (std::vector<std::string>{"日期", "昵称", "文件名", "QQ", "存放路径"}));
  ASSERT_EQ(panel.table.rows.size(), 2u);
  // The newest row comes first, and the last column is the folder without the file name.
  EXPECT_EQ(panel.table.rows[0],
            (std::vector<std::string>{"2026/12/15 08:09:10", "小红", "报告.docx", "10001", "D:\\in"}));
  EXPECT_EQ(panel.dayCount, "1") << "a row at exactly 00:00:00 is not today's";
}

TEST_F(ViewTest, RefreshWithClosedDatabaseChangesNothing) {
  store->close();
  view->ActRefreshExecute();
  EXPECT_EQ(panel.dayCount, "-");
  EXPECT_FALSE(view->listOpen());
}

TEST_F(ViewTest, ClearEmptiesGridAndCounter) {
  addReceived("a", "D:\\a");
  view->ActRefreshExecute();
  // Checked first so that the later "0" is known to come from the clearing and not from an empty
  // start.
  ASSERT_EQ(panel.dayCount, "1");
  view->BtnClearDBClick();
  EXPECT_TRUE(panel.table.rows.empty());
  EXPECT_EQ(panel.dayCount, "0");
}

TEST_F(ViewTest, DoubleClickOpensAnExistingFileOnly) {
  os.files_.forceDirectories("D:\\in\\folder");
  os.files_.writeFile("D:\\in\\there.txt", "x");
  addReceived("gone", "D:\\in\\gone.txt");
  addReceived("folder", "D:\\in\\folder");
  addReceived("there", "D:\\in\\there.txt");
  view->ActRefreshExecute();
  // Row 1 is a path that exists but is a folder, and row 2 a file that is absent; neither may
  // reach the shell.
  for (std::size_t row : {1u, 2u}) {  // newest first: there, folder, gone
    panel.current = row;
    view->DBGridEh1DblClick();
  }
  EXPECT_TRUE(os.system_.shells.empty());
  panel.current = 0;
  view->DBGridEh1DblClick();
  ASSERT_EQ(os.system_.shells.size(), 1u);
  EXPECT_EQ(os.system_.shells[0].verb, "Open");
  EXPECT_EQ(os.system_.shells[0].file, "D:\\in\\there.txt");
  EXPECT_EQ(os.system_.shells[0].show, platform::sw::kShowNormal);
}

TEST_F(ViewTest, ExportOfAnEmptyListAsksNothing) {
  view->ActRefreshExecute();
  // showModal returns at once and only counts the call. The window is shown even for an empty
  // list, but no dialog or message goes with it.
  struct Window : IExportWindow {
    void showModal() override { ++shown; }
    int shown = 0;
  } window;
  view->BtnExportGridClick(window);
  EXPECT_EQ(window.shown, 1);
  EXPECT_TRUE(os.dialogs_.saves.empty());
  EXPECT_TRUE(os.dialogs_.boxes.empty());
}

TEST_F(ViewTest, SaveDialogProposesTheDatedNameAndFiveFilters) {
  addReceived("a", "D:\\a");
  view->ActRefreshExecute();
  // The clock moves after the refresh, so the date in the proposed name has to come from the
  // moment of export. Month and day are padded to two digits.
  os.clock_.set(2026, 1, 2, 3, 4, 5);
  view->OutToFile();
  ASSERT_EQ(os.dialogs_.saves.size(), 1u);
  EXPECT_EQ(os.dialogs_.saves[0].fileName, "Morvane《Fetchora》2026-01-02.xls");
  std::vector<std::string> patterns;
  // Joining description and pattern lets one comparison cover both texts and the order of the
  // filters.
  for (const auto& f : os.dialogs_.saves[0].filters) patterns.push_back(f.description + "|" + f.pattern);
  EXPECT_EQ(patterns, (std::vector<std::string>{"Excel 文档 (*.xls)|*.xls", "文本文件 (*.txt)|*.txt",
                                                "Comma separated values (*.csv)|*.CSV",
                                                "HTML file (*.htm)|*.HTM", "Word 文档 (*.rtf)|*.RTF"}));
  // No file was chosen beforehand, so the dialog ends without a result and no success or error
  // message may follow.
  EXPECT_TRUE(os.dialogs_.boxes.empty()) << "cancelled";
}

// One answer to the save dialog and the full path expected on disk.
struct NameCase {
  std::string chosen;
  // Counts from 1 in the order of the dialog's filters: 1 xls, 2 txt, 3 csv, 4 htm, 5 rtf. 6 lies
  // past the end.
  int filter;
  std::string written;  // empty: nothing is written
};

class ExportNaming : public ViewTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ExportNaming, ChosenNameAndFilterGiveTheFile) {
  os.files_.forceDirectories("D:\\out");
  addReceived("a", "D:\\a");
  view->ActRefreshExecute();
  chooseFile(GetParam().chosen, GetParam().filter);
  view->OutToFile();
  // gtest builds a new fixture for each case, so the listing holds only what this case wrote.
  auto written = os.files_.listDirectory("D:\\out");
  if (GetParam().written.empty()) {
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(os.dialogs_.boxes.empty());
    return;
  }
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ("D:\\out\\" + written[0].name, GetParam().written);
  ASSERT_EQ(os.dialogs_.boxes.size(), 1u);
  EXPECT_EQ(os.dialogs_.boxes[0].text, "导出成功  ");
  EXPECT_EQ(os.dialogs_.boxes[0].caption, "Morvane软件");
  EXPECT_EQ(os.dialogs_.boxes[0].owner, 0x77u);
  // The busy cursor goes on once and off once around the write.
  EXPECT_EQ(panel.busyChanges, (std::vector<bool>{true, false}));
}

// A name that already ends in the filter's letters is kept, in either case and even without a dot:
// report.CSV and reportcsv stay as they are under filter 3. Otherwise the lower-case extension is
// added, so report.csv under filter 1 becomes report.csv.xls. An unknown filter or a name of
// blanks writes nothing.
INSTANTIATE_TEST_SUITE_P(Names, ExportNaming,
                         ::testing::Values(NameCase{"D:\\out\\report", 3, "D:\\out\\report.csv"},
                                           NameCase{"D:\\out\\report.CSV", 3, "D:\\out\\report.CSV"},
                                           NameCase{"D:\\out\\reportcsv", 3, "D:\\out\\reportcsv"},
                                           NameCase{"D:\\out\\report.csv", 1, "D:\\out\\report.csv.xls"},
                                           NameCase{"D:\\out\\报表", 5, "D:\\out\\报表.rtf"},
                                           NameCase{"D:\\out\\页.htm", 4, "D:\\out\\页.htm"},
                                           NameCase{"D:\\out\\x", 2, "D:\\out\\x.txt"},
                                           NameCase{"D:\\out\\x", 6, ""}, NameCase{"   ", 1, ""}));

TEST_F(ViewTest, OverwriteQuestionCancelLeavesTheFileAndOkReplacesIt) {
  os.files_.forceDirectories("D:\\out");
  os.files_.writeFile("D:\\out\\r.csv", "old");
  addReceived("a", "D:\\a");
  view->ActRefreshExecute();
  // Chosen without an extension, so the clash with r.csv is found only if the check uses the
  // completed name.
  chooseFile("D:\\out\\r", 3);

  os.dialogs_.boxAnswers = {kIdCancel};
  view->OutToFile();
  EXPECT_EQ(os.files_.readFile("D:\\out\\r.csv"), "old");
  ASSERT_EQ(os.dialogs_.boxes.size(), 1u);
  EXPECT_EQ(os.dialogs_.boxes[0].text, "文件名已存在，是否覆盖   ");
  EXPECT_EQ(os.dialogs_.boxes[0].flags, platform::mb::kOkCancel | platform::mb::kIconInformation);

  os.dialogs_.boxAnswers = {kIdOk};
  view->OutToFile();
  EXPECT_NE(os.files_.readFile("D:\\out\\r.csv"), "old");
  // The boxes of both exports add up in one list, so the latest is read from the end.
  EXPECT_EQ(os.dialogs_.boxes.back().text, "导出成功  ");
}

TEST_F(ViewTest, WriteErrorIsShownWithItsOwnText) {
  os.files_.forceDirectories("D:\\out\\r.csv");  // a folder where the file would go
  addReceived("a", "D:\\a");
  view->ActRefreshExecute();
  chooseFile("D:\\out\\r", 3);
  // The folder makes the path count as existing, so the overwrite question comes first and needs
  // this OK. The error is then the second box.
  os.dialogs_.boxAnswers = {kIdOk};
  view->OutToFile();
  ASSERT_EQ(os.dialogs_.boxes.size(), 2u);
  EXPECT_EQ(os.dialogs_.boxes[1].caption, "错误");
  EXPECT_NE(os.dialogs_.boxes[1].text.find("cannot write"), std::string::npos);
  EXPECT_TRUE(os.dialogs_.boxes[1].flags & platform::mb::kIconError);
  // The cursor has to be restored after a failed write as well.
  EXPECT_EQ(panel.busyChanges, (std::vector<bool>{true, false}));
}

TEST_F(ViewTest, AMissingFolderIsToldInTheProgramsWords) {
  addReceived("a", "D:\\a");
  view->ActRefreshExecute();
  chooseFile("D:\\no such folder\\r", 3);
  view->OutToFile();
  // Exactly one box: neither an overwrite question nor a separate write error may come with it.
  ASSERT_EQ(os.dialogs_.boxes.size(), 1u);
  EXPECT_EQ(os.dialogs_.boxes[0].caption, "Morvane软件");
  EXPECT_EQ(os.dialogs_.boxes[0].text, "导出目录不存在，请重新选择保存位置：D:\\no such folder  ");
  EXPECT_TRUE(os.dialogs_.boxes[0].flags & platform::mb::kIconError);
  // The export reports the missing folder and does not create it.
  EXPECT_FALSE(os.files_.exists("D:\\no such folder"));
}

}  // namespace
}  // namespace fetchora::store::testing
