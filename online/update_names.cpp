/*
 * Builds the file names of an update by string work alone, without touching the disk. The helpers
 * find where the name and its extension begin, and the backup and download names are cut from
 * those positions. The containment check is separate: it judges a listed path before it is
 * appended to the program folder.
 */
#include "online/update_names.h"

#include <cstdio>

namespace fetchora::online {

namespace {

std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? 0 : slash + 1;
}

// Where the extension (with its dot) begins; size() when there is none.
std::size_t ExtensionStart(const std::string& path) {
  // A dot in a folder name does not count: "C:\app.v2\tool" has no extension, so its backup is
  // "C:\app.v2\tool.bak".
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < NameStart(path)) return path.size();
  return dot;
}

// Callers add their own backslash, so "C:\Temp\" and "C:\Temp" lead to the same path.
std::string WithoutTrailingBackslash(std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace

std::string UpdateStamp(const platform::LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%d%d%02d%02d", t.Year % 100, t.Month, t.Day, t.Hour, t.Minute,
                t.Second);
  return text;
}

std::string BackupPathOf(const std::string& path) {
  return path.substr(0, ExtensionStart(path)) + ".bak";
}

std::string ManifestCopyPath(const std::string& tempFolder, const std::string& stamp) {
  return WithoutTrailingBackslash(tempFolder) + "\\~Fetchora" + stamp + ".ini";
}

std::string DownloadTempPath(const std::string& tempFolder, const std::string& target,
                             const std::string& stamp) {
  // Folder and extension are both dropped, so "x\a.dll" and "y\a.dll" get the same name within one
  // second; FreeTempPath resolves that.
  const std::size_t start = NameStart(target);
  const std::string stem = target.substr(start, ExtensionStart(target) - start);
  return WithoutTrailingBackslash(tempFolder) + "\\~" + stem + stamp + ".TMP";
}

bool IsContainedRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '\\' || path.front() == '/') return false;
  // A colon anywhere is refused, which covers "C:a.dll" as well as a stream name such as
  // "a.dll:x".
  if (path.find(':') != std::string::npos) return false;
  // The system drops trailing dots and blanks of a name, so an element made
  // of nothing else can climb out of the folder.
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of("\\/", begin);
    if (end == std::string::npos) end = path.size();
    const std::string element = path.substr(begin, end - begin);
    // Refuses ".", ".." and ".. " but lets "..a" pass. Empty elements, from a doubled or trailing
    // separator, pass too.
    if (!element.empty() && element.find_first_not_of(". ") == std::string::npos) return false;
    begin = end + 1;
  }
  return true;
}

}  // namespace fetchora::online
