/*
 * Loads a system library and looks up its entries by name; a failure of either step throws with
 * the failed call and the library's name in the message.
 */
#include "platform/win32/win32_library.h"

#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

Win32Library::Win32Library(const wchar_t* name) : name_(toUtf8(name)), library_(LoadLibraryW(name)) {
  if (!library_) throwLastError("LoadLibraryW " + name_);
}

FARPROC Win32Library::find(const char* name) const {
  FARPROC proc = GetProcAddress(library_.get(), name);
  if (!proc) throwLastError("GetProcAddress " + name_ + " " + name);
  return proc;
}

}  // namespace fetchora::win32
