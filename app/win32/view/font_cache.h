// The fonts of the form's controls, made once per face, size and weight
// for the window's dpi.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "app/win32/view/gdi.h"
#include "shell/form_control.h"

namespace fetchora::win32::view {

// A control's font with what it inherits filled in from its parents.
shell::Font EffectiveFont(shell::Control& control);

// Width in pixels of the widest line of `text` in `font`.
int TextWidth(HFONT font, const std::string& text);

class FontCache {
 public:
  explicit FontCache(int dpi) : dpi_(dpi) {}
  FontCache(FontCache&&) = default;
  FontCache& operator=(FontCache&&) = default;
  // Owned by the cache; valid while it lives.
  HFONT get(const shell::Font& font);

 private:
  int dpi_;
  std::map<std::tuple<std::string, int, bool>, UniqueFont> fonts_;
};

}  // namespace fetchora::win32::view
