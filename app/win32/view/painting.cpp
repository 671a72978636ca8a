/*
 * Paints owner-drawn tabs, buttons and labels from a DRAWITEMSTRUCT, and plain containers in
 * answer to WM_PAINT. The functions keep no state: each call takes its colours, caption and state
 * from its arguments and the system. Sizes given for 96 dpi are scaled with MulDiv where a dpi is
 * passed. PaintContainer picks a border by the control's name or kind and leaves the drawing to
 * the small helpers above it.
 */
#include "app/win32/view/painting.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "app/win32/view/gdi.h"
#include "platform/win32/shared_icons.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

using K = shell::ControlKind;

constexpr COLORREF kFrameBlue = RGB(0, 128, 255);

// Asks the tab control for the text of the tab being drawn. The limit of 63 keeps the last zeroed
// element of the buffer as a terminator, so a longer title is cut.
std::wstring tabText(const DRAWITEMSTRUCT& di) {
  wchar_t buffer[64] = {};
  TCITEMW ti{};
  ti.mask = TCIF_TEXT;
  ti.pszText = buffer;
  ti.cchTextMax = 63;
  SendMessageW(di.hwndItem, TCM_GETITEMW, di.itemID, reinterpret_cast<LPARAM>(&ti));
  return buffer;
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void frameRect(HDC dc, const RECT& r, COLORREF colour, int width) {
  UniquePen pen(CreatePen(PS_SOLID, width, colour));
  Selected p(dc, pen.get());
  // Rectangle also fills with the selected brush; the null brush leaves what is already painted
  // inside.
  Selected b(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void paintGroupFrame(HDC dc, const RECT& client, int dpi) {
  RECT frame = client;
  // Lowers the top line to leave a strip above it: 8 pixels at 96 dpi, 12 at 144.
  frame.top += MulDiv(8, dpi, 96);
  frameRect(dc, frame, GetSysColor(COLOR_BTNSHADOW), 1);
}

// The promotional picture: the program's icon on a soft blue field.
void paintPicture(HDC dc, const RECT& client, int dpi) {
  UniqueBrush field(CreateSolidBrush(RGB(232, 243, 255)));
  FillRect(dc, &client, field.get());
  frameRect(dc, client, kFrameBlue, 1);
  // 48 pixels at 96 dpi become 72 at 144. A client rectangle starts at 0, 0, so right and bottom
  // serve as width and height when centring.
  const int size = MulDiv(48, dpi, 96);
  HICON icon = LoadSharedIcon(1, size, size);
  if (icon)
    DrawIconEx(dc, (client.right - size) / 2, (client.bottom - size) / 2, icon, size, size, 0, nullptr,
               DI_NORMAL);
}

// The hot-light colour, or a blue of its kind where the system's is too
// pale to read on white.
COLORREF hotLight() {
  const COLORREF c = GetSysColor(COLOR_HOTLIGHT);
  // Weights red, green and blue 3 : 6 : 1, giving 0 to 255. RGB(128, 200, 255) comes to 183 and is
  // replaced; the replacement itself comes to 81.
  const int luminance = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
  return luminance > 160 ? RGB(0, 102, 204) : c;
}

}  // namespace

void PaintTab(const DRAWITEMSTRUCT& di, HFONT font) {
  HDC dc = di.hDC;
  const bool selected = (di.itemState & ODS_SELECTED) != 0;
  RECT r = di.rcItem;
  const int cut = 4;
  // Runs from the bottom left over the two cut corners to the bottom right, and Polygon closes it
  // along the bottom. On a tab from 0 to 80 the top edge goes from 4 to 76.
  POINT shape[] = {{r.left, r.bottom},     {r.left, r.top + cut},  {r.left + cut, r.top},
                   {r.right - cut, r.top}, {r.right, r.top + cut}, {r.right, r.bottom}};
  UniqueBrush fill(CreateSolidBrush(selected ? RGB(255, 255, 255) : GetSysColor(COLOR_HIGHLIGHT)));
  UniquePen edge(CreatePen(PS_SOLID, 1, kFrameBlue));
  {
    Selected b(dc, fill.get());
    Selected p(dc, edge.get());
    Polygon(dc, shape, 6);
  }
  Selected f(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, selected ? hotLight() : RGB(255, 255, 255));
  std::wstring text = tabText(di);
  DrawTextW(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintPlanButton(const DRAWITEMSTRUCT& di, const shell::Control& button, HFONT font, int dpi) {
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  const bool pressed = (di.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  const int size = MulDiv(48, dpi, 96);
  // Image index 1 takes icon resource 4; every other index takes 3.
  const int resource = button.imageIndex() == 1 ? 4 : 3;
  HICON icon = LoadSharedIcon(resource, size, size);
  // Icon and caption both move one pixel right and down while the button is held, in step with the
  // pushed frame.
  const int shift = pressed ? 1 : 0;
  const int top = r.top + MulDiv(6, dpi, 96) + shift;
  if (icon)
    DrawIconEx(dc, (r.left + r.right - size) / 2 + shift, top, icon, size, size, 0, nullptr, DI_NORMAL);
  // The caption gets the space left under the icon. On a button 90 pixels high at 96 dpi the icon
  // spans 6 to 54 and the text 54 to 86.
  RECT text{r.left + shift, top + size, r.right + shift, r.bottom - MulDiv(4, dpi, 96) + shift};
  Selected f(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const auto& colour = button.font().Color;
  // Disabled grey wins over the control's own colour, and the system's button colour is used when
  // the control has none.
  SetTextColor(dc, (di.itemState & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                   : colour                      ? toColorRef(*colour)
                                                 : GetSysColor(COLOR_BTNTEXT));
  const std::wstring caption = toWide(button.caption());
  DrawTextW(dc, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (di.itemState & ODS_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -MulDiv(4, dpi, 96), -MulDiv(4, dpi, 96));
    DrawFocusRect(dc, &focus);
  }
}

void PaintLabelLines(const DRAWITEMSTRUCT& di, const shell::Control& label, HFONT font) {
  const std::wstring text = toWide(label.caption());
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  // The test is <= so that an empty caption still gives one empty line, which keeps the division
  // by lines.size() below from dividing by zero. "a\r\nb" gives "a" and "b"; a newline at the end
  // adds an empty line.
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  FillRect(di.hDC, &di.rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Selected f(di.hDC, font);
  SetBkMode(di.hDC, TRANSPARENT);
  const auto& colour = label.font().Color;
  SetTextColor(di.hDC, colour ? toColorRef(*colour) : GetSysColor(COLOR_WINDOWTEXT));
  const int height = di.rcItem.bottom - di.rcItem.top;
  // A height of 60 with three lines gives tops at 0, 20 and 40. Each rectangle is half a step
  // taller than its share, and DT_NOCLIP lets larger letters run over it.
  const int step = height / static_cast<int>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    RECT r = di.rcItem;
    r.top += static_cast<int>(i) * step;
    r.bottom = r.top + step + step / 2;
    DrawTextW(di.hDC, lines[i].c_str(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
}

void PaintContainer(HWND h, const shell::Control& control, HBRUSH background, HFONT font, int dpi) {
  PaintScope paint(h);
  HDC dc = paint.dc();
  RECT client{};
  GetClientRect(h, &client);
  FillRect(dc, &client, background);
  if (control.name() == "TopPanel") {
    UniquePen pen(CreatePen(PS_SOLID, MulDiv(2, dpi, 96), kFrameBlue));
    Selected p(dc, pen.get());
    // The bottom edge is exclusive, so the last visible row is one less.
    line(dc, client.left, client.bottom - 1, client.right, client.bottom - 1);
  } else if (control.name() == "BottomPanel" || control.kind() == K::Browser) {
    frameRect(dc, client, kFrameBlue, 1);
  } else if (control.kind() == K::CheckGroup) {
    paintGroupFrame(dc, client, dpi);
  } else if (control.kind() == K::Image) {
    paintPicture(dc, client, dpi);
  }
}

}  // namespace fetchora::win32::view
