#include "core/naming_target.h"

#include "core/naming_normal_path.h"
#include "core/naming_safe_name.h"

namespace fetchora::core {

namespace {

constexpr std::string_view kSeparators = "\\/";

std::string numbered(std::string_view stem, int n, std::string_view ext) {
  return std::string(stem) + "(" + std::to_string(n) + ")" + std::string(ext);
}

// A folder path as the file system is asked about it: without a trailing
// backslash, except for a drive's root ("D:\\").
std::string folderForQuery(std::string path) {
  if (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
  return path;
}

// The last element of a path, made safe.
std::string lastElement(std::string_view name) {
  const std::size_t cut = name.find_last_of(kSeparators);
  return SafePathElement(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// Every element made safe, joined with backslashes.
std::string safeRelativePath(std::string_view name) {
  std::string out;
  for (;;) {
    const std::size_t cut = name.find_first_of(kSeparators);
    out += SafePathElement(name.substr(0, cut));
    if (cut == std::string_view::npos) return out;
    out += '\\';
    name.remove_prefix(cut + 1);
  }
}

std::string uniqueFile(platform::IFileSystem& files, const std::string& folder, std::string_view name,
                       const std::function<bool(const std::string&)>& reserved) {
  const std::string element = lastElement(name);
  const std::size_t dot = element.rfind('.');
  const std::string_view ext =
      dot == std::string::npos ? std::string_view() : std::string_view(element).substr(dot);
  const std::string_view stem = std::string_view(element).substr(0, element.size() - ext.size());
  std::string candidate = folder + element;
  // A folder of that name is in the way too: given its path, the Save-as
  // dialog opens the folder instead of saving.
  auto taken = [&](const std::string& c) {
    return files.fileExists(c) || files.directoryExists(c) || (reserved && reserved(c));
  };
  for (int n = 1; taken(candidate); ++n) candidate = folder + numbered(stem, n, ext);
  return candidate;
}

std::string uniqueFolder(platform::IFileSystem& files, const std::string& folder, std::string_view name,
                         const std::function<bool(const std::string&)>& reserved) {
  const std::string path = folder + safeRelativePath(name);
  // A file of the folder's name is in the way as much as a folder is.
  auto there = [&](const std::string& p) { return files.directoryExists(p) || files.fileExists(p); };
  if (!there(path) && !(reserved && reserved(path))) return folder;
  std::string candidate;
  for (int n = 1;; ++n) {
    candidate = numbered(path, n, "");
    if (!there(candidate)) break;
  }
  files.forceDirectories(candidate);
  return candidate + '\\';
}

}  // namespace

std::string UniqueTarget(platform::IFileSystem& files, std::string_view folder, std::string_view name,
                         bool isFile, const std::function<bool(const std::string&)>& reserved) {
  // The folder as Windows resolves it (an empty nickname leaves "\\", the
  // base folder may hold ".."): the target names the file that exists.
  const std::string base = NormalWindowsPath(folder);
  // A folder that cannot be created shows up when the dialog is given the path.
  const std::string query = folderForQuery(base);
  if (!files.directoryExists(query)) files.forceDirectories(query);
  return isFile ? uniqueFile(files, base, name, reserved) : uniqueFolder(files, base, name, reserved);
}

}  // namespace fetchora::core
