#include "platform/win32/temp_file.h"

#include <windows.h>

#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

TempFile::TempFile(const wchar_t* prefix) {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) throwLastError("GetTempPathW");
  wchar_t name[MAX_PATH] = {};
  // Creates the file, under a name no other file has.
  if (GetTempFileNameW(folder, prefix, 0, name) == 0) throwLastError("GetTempFileNameW");
  path_ = name;
}

TempFile::~TempFile() {
  DeleteFileW(path_.c_str());
}

}  // namespace fetchora::win32
