#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/handles.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32 {

namespace {

// ReadFile / WriteFile move at most this much per call.
constexpr DWORD kChunk = 1u << 20;

bool isSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

std::wstring withoutTrailingSeparators(std::wstring path) {
  while (path.size() > 1 && isSeparator(path.back()) && path[path.size() - 2] != L':') path.pop_back();
  return path;
}

// The folder that holds `path`, or empty at a drive root or a bare name.
std::wstring parentOf(const std::wstring& path) {
  const auto cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut == 0) return {};
  std::wstring parent = path.substr(0, cut);
  if (parent.size() == 2 && parent[1] == L':') return {};                                       // "C:"
  if (parent.size() <= 2 && std::all_of(parent.begin(), parent.end(), isSeparator)) return {};  // "\\"
  return parent;
}

bool isDirectory(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool forceWide(const std::wstring& path) {
  if (path.empty()) return false;
  if (isDirectory(path)) return true;
  const std::wstring parent = parentOf(path);
  if (!parent.empty() && !isDirectory(parent)) forceWide(parent);
  CreateDirectoryW(path.c_str(), nullptr);
  return isDirectory(path);
}

[[noreturn]] void throwFileError(const std::string& what, const std::string& path) {
  const DWORD code = GetLastError();
  throw platform::FileError(what + " \"" + path + "\": " + systemErrorText(code), code);
}

UniqueHandle openFile(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  UniqueHandle file(
      CreateFileW(toWide(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throwFileError("Cannot open file", path);
  return file;
}

std::wstring searchPattern(const std::string& folder) {
  std::wstring pattern = toWide(folder);
  if (!pattern.empty() && !isSeparator(pattern.back())) pattern += L'\\';
  return pattern + L'*';
}

bool isDotEntry(const wchar_t* name) {
  return std::wstring_view(name) == L"." || std::wstring_view(name) == L"..";
}

platform::DirEntry entryOf(const WIN32_FIND_DATAW& data) {
  platform::DirEntry e;
  e.name = toUtf8(data.cFileName);
  e.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  e.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return e;
}

}  // namespace

std::optional<std::uint32_t> Win32FileSystem::attributes(const std::string& path) {
  const DWORD a = GetFileAttributesW(toWide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return a;
}

bool Win32FileSystem::createDirectory(const std::string& path) {
  return CreateDirectoryW(toWide(path).c_str(), nullptr) != 0;
}

bool Win32FileSystem::forceDirectories(const std::string& path) {
  return forceWide(withoutTrailingSeparators(toWide(path)));
}

std::optional<std::uint64_t> Win32FileSystem::fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;  // a folder has no file size
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Win32FileSystem::readFile(const std::string& path) {
  UniqueHandle file =
      openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) throwFileError("Cannot read file", path);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr))
      throwFileError("Cannot read file", path);
    if (got == 0) break;  // the file shrank meanwhile
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

void Win32FileSystem::writeFile(const std::string& path, const std::string& bytes) {
  UniqueHandle file = openFile(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
    DWORD put = 0;
    if (!WriteFile(file.get(), bytes.data() + done, want, &put, nullptr) || put == 0) {
      throwFileError("Cannot write file", path);
    }
    done += put;
  }
  if (!FlushFileBuffers(file.get())) throwFileError("Cannot write file", path);
}

namespace {

// Writes each piece as it comes.
class Win32FileWriter : public platform::IFileWriter {
 public:
  Win32FileWriter(UniqueHandle file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
  void write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kChunk));
      DWORD put = 0;
      if (!WriteFile(file_.get(), bytes.data() + done, want, &put, nullptr) || put == 0)
        throwFileError("Cannot write file", path_);
      done += put;
    }
  }
  void close() override {
    if (!FlushFileBuffers(file_.get())) throwFileError("Cannot write file", path_);
    file_.reset();
  }

 private:
  UniqueHandle file_;
  std::string path_;
};

}  // namespace

std::unique_ptr<platform::IFileWriter> Win32FileSystem::createFile(const std::string& path) {
  return std::make_unique<Win32FileWriter>(openFile(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS),
                                           path);
}

bool Win32FileSystem::deleteFile(const std::string& path) {
  return DeleteFileW(toWide(path).c_str()) != 0;
}

bool Win32FileSystem::removeDirectory(const std::string& path) {
  return RemoveDirectoryW(toWide(path).c_str()) != 0;
}

bool Win32FileSystem::moveFile(const std::string& from, const std::string& to, std::uint32_t flags) {
  const std::wstring source = toWide(from);
  const std::wstring target = toWide(to);
  if (flags == 0) return MoveFileW(source.c_str(), target.c_str()) != 0;
  return MoveFileWithProgressW(source.c_str(), target.c_str(), nullptr, nullptr, flags) != 0;
}

std::vector<platform::DirEntry> Win32FileSystem::listDirectory(const std::string& path) {
  std::vector<platform::DirEntry> entries;
  WIN32_FIND_DATAW data{};
  UniqueFind search(FindFirstFileW(searchPattern(path).c_str(), &data));
  if (!search) throwFileError("Cannot list folder", path);
  do {
    if (!isDotEntry(data.cFileName)) entries.push_back(entryOf(data));
  } while (FindNextFileW(search.get(), &data));
  return entries;
}

}  // namespace fetchora::win32
