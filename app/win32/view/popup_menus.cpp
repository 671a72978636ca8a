/*
 * Builds a native menu from the children of a form control, runs it at the cursor and turns the
 * chosen command id back into the control. For an owner-drawn menu each item carries a pointer to
 * its control, from which MeasureMenuItem and DrawMenuItem take the caption while the menu is
 * open. The menu lives only for the one call; the controls belong to the form.
 */
#include "app/win32/view/popup_menus.h"

#include <vector>

#include "app/win32/view/gdi.h"
#include "platform/win32/device_contexts.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

constexpr int kPadX = 24;
constexpr int kPadY = 6;

bool isSeparator(const shell::Control& item) {
  return item.caption() == "-";
}

std::wstring itemText(const shell::Control& item) {
  return toWide(item.caption());
}

}  // namespace

shell::Control* TrackFormMenu(shell::Form& form, const std::string& menu, HWND owner, bool ownerDrawn) {
  shell::Control* root = form.find(menu);
  if (!root) return nullptr;
  UniqueMenu popup(CreatePopupMenu());
  std::vector<shell::Control*> items = form.children(*root);
  std::vector<std::wstring> texts;
  texts.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    shell::Control& item = *items[i];
    texts.push_back(itemText(item));
    // Ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen. Separators use up a
    // number too: with Open, "-" and Exit, Exit has id 3 and comes back as items[2].
    const UINT id = static_cast<UINT>(i + 1);
    if (isSeparator(item)) {
      AppendMenuW(popup.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = item.enabledInTree() ? MF_ENABLED : MF_GRAYED;
    if (ownerDrawn) {
      // The item data is the control itself, not a copy, so it must stay alive until the menu
      // closes.
      AppendMenuW(popup.get(), flags | MF_OWNERDRAW, id, reinterpret_cast<LPCWSTR>(&item));
    } else {
      AppendMenuW(popup.get(), flags | MF_STRING, id, texts.back().c_str());
    }
  }
  POINT at{};
  GetCursorPos(&at);
  // Without the owner in the foreground, a click outside would not close a menu opened from the
  // tray.
  SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
  // An empty message makes the owner switch tasks properly after the menu, so that the next
  // opening does not vanish at once.
  PostMessageW(owner, WM_NULL, 0, 0);
  if (chosen == 0 || chosen > items.size()) return nullptr;
  return items[chosen - 1];
}

void MeasureMenuItem(MEASUREITEMSTRUCT& mi, HWND owner, HFONT font) {
  const auto* item = reinterpret_cast<const shell::Control*>(mi.itemData);
  SIZE size{};
  {
    const WindowDc dc(owner);
    const Selected f(dc.get(), font);
    const std::wstring text = item ? itemText(*item) : L"";
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  // Padding counts on both sides: text of 60 x 16 gives an item of 108 x 28.
  mi.itemWidth = static_cast<UINT>(size.cx + 2 * kPadX);
  mi.itemHeight = static_cast<UINT>(size.cy + 2 * kPadY);
}

void DrawMenuItem(const DRAWITEMSTRUCT& di, HFONT font) {
  const auto* item = reinterpret_cast<const shell::Control*>(di.itemData);
  const bool hot = (di.itemState & ODS_SELECTED) != 0;
  const bool grey = (di.itemState & ODS_GRAYED) != 0;
  UniqueBrush fill(CreateSolidBrush(hot ? RGB(27, 160, 224) : RGB(255, 255, 255)));
  FillRect(di.hDC, &di.rcItem, fill.get());
  if (!item) return;
  Selected f(di.hDC, font);
  SetBkMode(di.hDC, TRANSPARENT);
  // Grey is tested first, so a disabled item stays grey under the highlight.
  SetTextColor(di.hDC, grey ? GetSysColor(COLOR_GRAYTEXT) : hot ? RGB(255, 255, 255) : RGB(0, 0, 0));
  RECT r = di.rcItem;
  r.left += kPadX;
  const std::wstring text = itemText(*item);
  DrawTextW(di.hDC, text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace fetchora::win32::view
