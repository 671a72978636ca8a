/*
 * Turns each failing clipboard call here into a thrown Win32Error.
 */
#include "platform/win32/clipboard.h"

#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

ClipboardScope::ClipboardScope(HWND owner) {
  // A throw here skips the destructor, so CloseClipboard is not called for a clipboard that was
  // never opened.
  if (!OpenClipboard(owner)) throwLastError("OpenClipboard");
}

void ClipboardScope::empty() {
  if (!EmptyClipboard()) throwLastError("EmptyClipboard");
}

void ClipboardScope::put(UINT format, GlobalMemory block) {
  if (!SetClipboardData(format, block.get())) throwLastError("SetClipboardData");
  block.release();
}

}  // namespace fetchora::win32
