// The clipboard, open for one window for the length of a scope.
#pragma once

#include <windows.h>

#include "platform/win32/global_memory.h"

namespace fetchora::win32 {

class ClipboardScope {
 public:
  // Opens the clipboard for `owner`; throws Win32Error while another
  // window holds it.
  explicit ClipboardScope(HWND owner);
  ~ClipboardScope() { CloseClipboard(); }
  ClipboardScope(const ClipboardScope&) = delete;
  ClipboardScope& operator=(const ClipboardScope&) = delete;

  // Drops what the clipboard holds and makes the owner its owner.
  void empty();
  // Hands `block` to the clipboard as `format`. The clipboard owns the
  // block once it has taken it; a block it refuses is freed here.
  void put(UINT format, GlobalMemory block);
};

}  // namespace fetchora::win32
