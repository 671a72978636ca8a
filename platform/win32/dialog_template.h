// Builds a DLGTEMPLATE with its items in memory, for DialogBoxIndirectParamW.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fetchora::win32 {

// Predefined control classes as template atoms.
enum class ControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

// Positions and sizes are in dialog units.
struct DialogItem {
  ControlClass cls;
  WORD id;
  DWORD style;
  short x, y, cx, cy;
  std::wstring text;
};

class DialogTemplate {
 public:
  // A dialog with DS_SETFONT and the given font; items follow.
  DialogTemplate(DWORD style, short cx, short cy, const std::wstring& font, WORD pointSize);
  void add(const DialogItem& item);
  // The template; valid until the next add().
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void putWord(WORD w) { words_.push_back(w); }
  void putDword(DWORD d);
  void putText(const std::wstring& s);
  void alignToDword();

  // WORD-sized cells keep the template WORD aligned; the vector's storage
  // is aligned for DWORDs as well.
  std::vector<WORD> words_;
  std::size_t countAt_ = 0;  // index of the item count
};

}  // namespace fetchora::win32
