/*
 * Shows the records table in a list view whose first columns stay in place while the others scroll
 * sideways a column at a time. poll() compares the panel's rows with the last shown copy and
 * refills the list on a change; onNotify() passes selection and double clicks back. Sideways
 * scrolling is taken from the list by a subclass procedure and done by scrollColumns(), which sets
 * column widths from frozen_. Column indexes must agree everywhere: 0 is the record number, then
 * the record columns, the filler and the pad.
 */
#include "app/win32/view/records_grid.h"

#include <commctrl.h>

#include "app/win32/view/grid_find.h"
#include "platform/win32/utf.h"
#include "store/grid_columns.h"

namespace fetchora::win32::view {

namespace {

constexpr int kIndicatorWidth = 36;
constexpr int kTitleHeight = 22;
constexpr UINT_PTR kHeaderSubclass = 0x4844;
constexpr UINT_PTR kListSubclass = 0x4C53;
// The record number, the date and the nickname.
constexpr int kFrozenColumns = 3;
// The filler comes after the shown columns in the list, in front of them
// on the screen.
constexpr int kFiller = 1 + static_cast<int>(store::kRecordColumns.size());
// The pad comes after them in the list and on the screen.
constexpr int kPad = kFiller + 1;

// Widths in list order, as addColumns() inserts them; the filler and the pad are left out because
// scrollColumns() sets theirs.
std::vector<int> ColumnWidths(int dpi) {
  std::vector<int> widths{MulDiv(kIndicatorWidth, dpi, 96)};
  for (const store::GridColumn& c : store::kRecordColumns) widths.push_back(MulDiv(c.width, dpi, 96));
  return widths;
}

// The title row keeps its height (22 pixels at 96 dpi; the reference data
// is the height in pixels) whatever the font asks for.
LRESULT CALLBACK headerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR height) {
  if (msg == HDM_LAYOUT) {
    // The default layout runs first and fills both structures; then the header's height and the
    // top of the rows' area are replaced together, or the rows would overlap the title or leave a
    // gap.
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
  // The format is read before it is written, so that flags other than the alignment survive.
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

RecordsGrid::RecordsGrid(shell::TFetchora& main, HWND list, int dpi)
    : main_(main), list_(list), frozen_(ColumnWidths(dpi), kFrozenColumns) {
  // Whole rows selected; columns the user can move.
  const DWORD ex = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP;
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  addColumns(dpi);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  SetWindowSubclass(header, &headerProc, kHeaderSubclass,
                    static_cast<DWORD_PTR>(MulDiv(kTitleHeight, dpi, 96)));
  // Nothing moves or changes size; the frame change asks for a fresh layout now that headerProc is
  // in place.
  SetWindowPos(list_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  SetTimer(list_, kPollTimer, 300, nullptr);
  // Installed last, so the messages of the set-up above do not pass through onListMessage().
  SetWindowSubclass(list_, &listProc, kListSubclass, reinterpret_cast<DWORD_PTR>(this));
}

RecordsGrid::~RecordsGrid() {
  // A list destroyed earlier has taken its timer along and dropped the subclass at WM_NCDESTROY.
  // If it still lives, the subclass must go, as it holds a pointer to this object.
  if (!IsWindow(list_)) return;
  KillTimer(list_, kPollTimer);
  RemoveWindowSubclass(list_, &listProc, kListSubclass);
}

LRESULT CALLBACK RecordsGrid::listProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<RecordsGrid*>(ref);
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, &listProc, kListSubclass);
  LRESULT result = 0;
  if (self && msg != WM_NCDESTROY && self->onListMessage(msg, wp, lp, result)) return result;
  return DefSubclassProc(h, msg, wp, lp);
}

bool RecordsGrid::onListMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_HSCROLL:
      onHScroll(LOWORD(wp));
      return true;
    case WM_MOUSEHWHEEL:
      // One column per message, whatever the size of the tilt; a positive delta means right.
      scrollColumns(frozen_.first() + (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? 1 : -1));
      return true;
    case WM_KEYDOWN:
      // Other keys go on to the list, which keeps its own up, down and page handling.
      if (wp != VK_LEFT && wp != VK_RIGHT) return false;
      scrollColumns(frozen_.first() + (wp == VK_RIGHT ? 1 : -1));
      return true;
    case WM_SIZE:
      // The list takes its new size first, so that scrollColumns() measures the final client
      // width.
      result = DefSubclassProc(list_, msg, wp, lp);
      scrollColumns(frozen_.first());
      return true;
    // The header is the list's child, so its notifications arrive here and not at the list's
    // parent. A non-zero result stops the action; otherwise the list gets the message as usual.
    case WM_NOTIFY: {
      const auto& hdr = *reinterpret_cast<const NMHDR*>(lp);
      const auto& item = reinterpret_cast<const NMHEADERW&>(hdr);
      switch (hdr.code) {
        // The filler and the columns scrolled out have no divider to drag,
        // and the filler and the frozen columns keep their places.
        case HDN_BEGINTRACKW:
        case HDN_BEGINTRACKA:
          result = item.iItem >= kFiller || frozen_.scrolledOut(item.iItem);
          return result != 0;
        case HDN_BEGINDRAG:
          result = item.iItem >= kFiller || item.iItem < kFrozenColumns;
          return result != 0;
        // A column dropped in front of or among the frozen ones, or behind
        // the pad, would unfreeze them: such a drop is refused.
        case HDN_ENDDRAG:
          result = item.pitem && (item.pitem->mask & HDI_ORDER) && !frozen_.mayDropAt(item.pitem->iOrder);
          return result != 0;
        case HDN_ENDTRACKW:
        case HDN_ENDTRACKA:
          // The list applies the new width before frozen_ records it for later scrolling.
          result = DefSubclassProc(list_, msg, wp, lp);
          if (item.pitem && (item.pitem->mask & HDI_WIDTH)) frozen_.resized(item.iItem, item.pitem->cxy);
          return true;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

void RecordsGrid::onHScroll(WORD code) {
  switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
      // Positions count columns, not pixels, and a page moves as far as a line. The value is not
      // limited here, even at -1; it goes to frozen_.scrollTo() as it is.
      return scrollColumns(frozen_.first() - 1);
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      return scrollColumns(frozen_.first() + 1);
    case SB_LEFT:
      return scrollColumns(0);
    case SB_RIGHT:
      return scrollColumns(frozen_.columns());
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof(si);
      // The track position is read from the scroll bar because the message itself carries only 16
      // bits of it.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(list_, SB_HORZ, &si);
      return scrollColumns(frozen_.firstAt(si.nTrackPos));
    }
    default:
      return;
  }
}

// Sets every width anew for the wanted first column. The filler stands leftmost on screen, and the
// list's own scroll position is kept equal to its width, so the filler lies just out of view and
// the frozen columns begin at the left edge. Redrawing is off meanwhile, to avoid showing half-set
// widths.
void RecordsGrid::scrollColumns(int first) {
  RECT client{};
  GetClientRect(list_, &client);
  const int view = client.right - client.left;
  frozen_.scrollTo(first, view);
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, kPad, MAKELPARAM(frozen_.padWidth(view), 0));
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, kFiller, MAKELPARAM(frozen_.fillerWidth(), 0));
  for (int c = 0; c < frozen_.columns(); ++c)
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), MAKELPARAM(frozen_.shownWidth(c), 0));
  // The scroll range is known again once the list redraws; its own
  // scrolling then puts the filler out of view.
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  const int origin = GetScrollPos(list_, SB_HORZ);
  // LVM_SCROLL takes a distance: with a filler of 120 and the list at 0 it moves by 120, and at
  // 120 nothing is sent.
  if (origin != frozen_.fillerWidth()) SendMessageW(list_, LVM_SCROLL, frozen_.fillerWidth() - origin, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void RecordsGrid::addColumns(int dpi) {
  insertColumn(list_, 0, L"", MulDiv(kIndicatorWidth, dpi, 96), LVCFMT_LEFT);
  int index = 1;
  for (const store::GridColumn& c : store::kRecordColumns) {
    const int format = c.align == store::CellAlign::Center ? LVCFMT_CENTER : LVCFMT_LEFT;
    insertColumn(list_, index++, toWide(c.title), MulDiv(c.width, dpi, 96), format);
  }
  insertColumn(list_, kFiller, L"", 0, LVCFMT_LEFT);
  insertColumn(list_, kPad, L"", 0, LVCFMT_LEFT);
  // Screen order by list index. With two record columns the filler is 3 and the pad 4, which gives
  // 3, 0, 1, 2, 4.
  std::vector<int> order{kFiller};
  for (int c = 0; c < kFiller; ++c) order.push_back(c);
  order.push_back(kPad);
  SendMessageW(list_, LVM_SETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
}

void RecordsGrid::poll() {
  shell::FormRecordsPanel* panel = main_.recordsPanel();
  // Compares the full contents, so an unchanged table is not refilled and keeps its selection and
  // scroll position.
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
    // Column 0 holds the running number, so cell c goes to column c + 1.
    for (std::size_t c = 0; c < shown_[r].size(); ++c)
      setCell(list_, row, static_cast<int>(c + 1), shown_[r][c]);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  // The number of rows decides whether a vertical scroll bar narrows the client area, so the
  // widths are worked out again at the same first column.
  scrollColumns(frozen_.first());
}

void RecordsGrid::find(HWND owner) {
  RunGridFind(owner, list_, shown_);
}

bool RecordsGrid::onNotify(const NMHDR& hdr, LRESULT& result) {
  shell::FormRecordsPanel* panel = main_.recordsPanel();
  if (!panel) return false;
  if (hdr.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(hdr);
    // The notification also comes for lost selection and focus changes; only a row that is now
    // selected counts, and an index of -1 names no single row.
    if ((change.uNewState & LVIS_SELECTED) && change.iItem >= 0)
      panel->selectRow(static_cast<std::size_t>(change.iItem));
    result = 0;
    return true;
  }
  if (hdr.code == NM_DBLCLK) {
    const auto& activate = reinterpret_cast<const NMITEMACTIVATE&>(hdr);
    // A double click outside the rows has index -1 and opens nothing.
    if (activate.iItem < 0) return true;
    panel->selectRow(static_cast<std::size_t>(activate.iItem));
    if (store::RecordsView* view = main_.recordsView()) view->DBGridEh1DblClick();
    result = 0;
    return true;
  }
  return false;
}

}  // namespace fetchora::win32::view
