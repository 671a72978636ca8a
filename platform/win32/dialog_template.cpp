#include "platform/win32/dialog_template.h"

namespace fetchora::win32 {

DialogTemplate::DialogTemplate(DWORD style, short cx, short cy, const std::wstring& font, WORD pointSize) {
  putDword(style | DS_SETFONT);
  putDword(0);  // extended style
  countAt_ = words_.size();
  putWord(0);  // item count, counted by add()
  putWord(0);  // x
  putWord(0);  // y
  putWord(static_cast<WORD>(cx));
  putWord(static_cast<WORD>(cy));
  putWord(0);  // no menu
  putWord(0);  // the standard dialog class
  putWord(0);  // no caption; set at run time
  putWord(pointSize);
  putText(font);
}

void DialogTemplate::add(const DialogItem& item) {
  alignToDword();
  putDword(item.style | WS_CHILD | WS_VISIBLE);
  putDword(0);  // extended style
  putWord(static_cast<WORD>(item.x));
  putWord(static_cast<WORD>(item.y));
  putWord(static_cast<WORD>(item.cx));
  putWord(static_cast<WORD>(item.cy));
  putWord(item.id);
  putWord(0xFFFF);
  putWord(static_cast<WORD>(item.cls));
  putText(item.text);
  putWord(0);  // no creation data
  ++words_[countAt_];
}

void DialogTemplate::putDword(DWORD d) {
  putWord(LOWORD(d));
  putWord(HIWORD(d));
}

void DialogTemplate::putText(const std::wstring& s) {
  for (wchar_t c : s) putWord(static_cast<WORD>(c));
  putWord(0);
}

void DialogTemplate::alignToDword() {
  if (words_.size() % 2 != 0) putWord(0);
}

}  // namespace fetchora::win32
