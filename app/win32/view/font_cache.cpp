/*
 * Resolves a control's font, measures text with a font and creates the GDI fonts. The effective
 * font is settled first by walking up the parents; the cache then makes one GDI font per name,
 * size and weight, scaled to its dpi, and returns the same handle on later requests.
 */
#include "app/win32/view/font_cache.h"

#include <algorithm>

#include "platform/win32/device_contexts.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::view {

namespace {

// Faces of Chinese fonts get the GB2312 character set, so that the system
// picks a font with the glyphs when the face itself is missing.
bool isChineseFace(const std::string& face) {
  // Read as unsigned, because a signed char would never reach 0x80. One non-ASCII byte is enough.
  for (unsigned char c : face)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

shell::Font EffectiveFont(shell::Control& control) {
  shell::Font font = control.font();
  // Each field comes from the nearest ancestor that sets it, so name and size may have different
  // sources. Bold is not inherited, and colour has no final default.
  for (shell::Control* p = control.parent(); p; p = p->parent()) {
    const shell::Font& up = p->font();
    if (font.Name.empty()) font.Name = up.Name;
    if (font.SizePx == 0) font.SizePx = up.SizePx;
    if (!font.Color) font.Color = up.Color;
  }
  if (font.Name.empty()) font.Name = "Tahoma";
  if (font.SizePx == 0) font.SizePx = 13;
  return font;
}

int TextWidth(HFONT font, const std::string& text) {
  const ScreenDc dc;
  const Selected f(dc.get(), font);
  const std::wstring wide = toWide(text);
  int widest = 0;
  std::size_t start = 0;
  // Runs once even for empty text. For "ab\ncd" the lines start at 0 and 3; start then becomes 6,
  // past the size of 5, and the loop ends.
  while (start <= wide.size()) {
    std::size_t end = wide.find(L'\n', start);
    if (end == std::wstring::npos) end = wide.size();
    std::wstring line = wide.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), line.c_str(), static_cast<int>(line.size()), &size);
    widest = std::max<int>(widest, size.cx);
    start = end + 1;
  }
  return widest;
}

HFONT FontCache::get(const shell::Font& font) {
  const auto key = std::make_tuple(font.Name, font.SizePx, font.Bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  LOGFONTW lf{};
  // Negative asks for character height rather than cell height: 13 pixels at 144 dpi become -20.
  lf.lfHeight = -MulDiv(font.SizePx, dpi_, 96);
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = isChineseFace(font.Name) ? GB2312_CHARSET : DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  const std::wstring face = toWide(font.Name);
  lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  UniqueFont made(CreateFontIndirectW(&lf));
  HFONT h = made.get();
  fonts_.emplace(key, std::move(made));
  return h;
}

}  // namespace fetchora::win32::view
