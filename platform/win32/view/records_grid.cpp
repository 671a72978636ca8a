#include "platform/win32/view/records_grid.h"

#include <commctrl.h>

#include "platform/win32/utf.h"
#include "platform/win32/view/grid_find.h"
#include "store/grid_columns.h"

namespace fetchora::win32::view {

namespace {

constexpr int kIndicatorWidth = 36;
constexpr int kTitleHeight = 22;
constexpr UINT_PTR kHeaderSubclass = 0x4844;

// The title row keeps its height (22 pixels at 96 dpi; the reference data
// is the height in pixels) whatever the font asks for.
LRESULT CALLBACK headerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR height) {
  if (msg == HDM_LAYOUT) {
    const LRESULT r = DefSubclassProc(h, msg, wp, lp);
    auto* layout = reinterpret_cast<HDLAYOUT*>(lp);
    const int cy = static_cast<int>(height);
    layout->pwpos->cy = cy;
    layout->prc->top = layout->pwpos->y + cy;
    return r;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, &headerProc, kHeaderSubclass);
  return DefSubclassProc(h, msg, wp, lp);
}

void insertColumn(HWND list, int index, const std::wstring& title, int width, int format) {
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  std::wstring text = title;
  col.pszText = text.data();
  col.cx = width;
  col.fmt = format;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
  // Titles are centred whatever the cells do.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  HDITEMW hd{};
  hd.mask = HDI_FORMAT;
  SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd));
  hd.fmt = (hd.fmt & ~HDF_JUSTIFYMASK) | HDF_CENTER;
  SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&hd));
}

void setCell(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = toWide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

RecordsGrid::RecordsGrid(shell::TFetchora& main, HWND list, int dpi) : main_(main), list_(list) {
  // Whole rows selected; columns the user can move.
  const DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP;
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  addColumns(dpi);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  SetWindowSubclass(header, &headerProc, kHeaderSubclass,
                    static_cast<DWORD_PTR>(MulDiv(kTitleHeight, dpi, 96)));
  SetWindowPos(list_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  SetTimer(list_, kPollTimer, 300, nullptr);
}

RecordsGrid::~RecordsGrid() {
  if (IsWindow(list_)) KillTimer(list_, kPollTimer);
}

void RecordsGrid::addColumns(int dpi) {
  insertColumn(list_, 0, L"", MulDiv(kIndicatorWidth, dpi, 96), LVCFMT_LEFT);
  int index = 1;
  for (const store::GridColumn& c : store::kRecordColumns) {
    const int format = c.align == store::CellAlign::Center ? LVCFMT_CENTER : LVCFMT_LEFT;
    insertColumn(list_, index++, toWide(c.title), MulDiv(c.width, dpi, 96), format);
  }
}

void RecordsGrid::poll() {
  shell::FormRecordsPanel* panel = main_.recordsPanel();
  if (!panel || panel->table().rows == shown_) return;
  shown_ = panel->table().rows;
  fill();
}

void RecordsGrid::fill() {
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t r = 0; r < shown_.size(); ++r) {
    std::wstring number = std::to_wstring(r + 1);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(r);
    item.pszText = number.data();
    const auto row =
        static_cast<int>(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (std::size_t c = 0; c < shown_[r].size(); ++c)
      setCell(list_, row, static_cast<int>(c + 1), shown_[r][c]);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void RecordsGrid::find(HWND owner) {
  RunGridFind(owner, list_, shown_);
}

bool RecordsGrid::onNotify(const NMHDR& hdr, LRESULT& result) {
  shell::FormRecordsPanel* panel = main_.recordsPanel();
  if (!panel) return false;
  if (hdr.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(hdr);
    if ((change.uNewState & LVIS_SELECTED) && change.iItem >= 0)
      panel->selectRow(static_cast<std::size_t>(change.iItem));
    result = 0;
    return true;
  }
  if (hdr.code == NM_DBLCLK) {
    const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(hdr);
    if (activate.iItem < 0) return true;
    panel->selectRow(static_cast<std::size_t>(activate.iItem));
    if (store::RecordsView* view = main_.recordsView()) view->DBGridEh1DblClick();
    result = 0;
    return true;
  }
  return false;
}

}  // namespace fetchora::win32::view
