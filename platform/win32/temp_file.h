// A new, empty file of a unique name in the user's temporary folder,
// deleted when its owner goes.
#pragma once

#include <string>

namespace fetchora::win32 {

class TempFile {
 public:
  // `prefix`: the name's first three characters. Throws Win32Error.
  explicit TempFile(const wchar_t* prefix);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

}  // namespace fetchora::win32
