/*
 * Checks a save target in two steps, each failure thrown as an UnusableTarget whose text gives the
 * cause. CheckTargetFolder judges only the string, while CheckTargetMade queries the disk and so
 * belongs after the attempt to create the folder.
 */
#include "engine/target_check.h"

#include "core/text.h"

namespace fetchora::engine {

namespace {

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

bool onDrive(const std::string& path) {
  // Bit 0x20 lowers an ASCII letter ('D' 0x44 becomes 'd' 0x64); a shorter path yields 0, which
  // fails before path[1] is read.
  const char d = path.size() >= 3 ? static_cast<char>(path[0] | 0x20) : 0;
  return d >= 'a' && d <= 'z' && path[1] == ':' && path[2] == '\\';
}

bool onShare(const std::string& path) {
  if (path.rfind("\\\\", 0) != 0 || path.size() < 5) return false;
  const std::size_t server = path.find('\\', 2);
  return server != std::string::npos && server > 2 && server + 1 < path.size() && path[server + 1] != '\\';
}

// Limits count UTF-16 units, not bytes: "等" takes three bytes but one unit.
std::size_t units(const std::string& s) {
  return core::Utf8ToUtf16(s).size();
}

// The first folder on the way to `folder` that is a file.
std::string fileInTheWay(platform::IFileSystem& files, const std::string& folder) {
  // Searching from index 3 skips the drive root: "D:\a\b" tests "D:\a" here, then the whole path
  // below.
  for (std::size_t cut = folder.find('\\', 3); cut != std::string::npos; cut = folder.find('\\', cut + 1)) {
    const std::string part = folder.substr(0, cut);
    if (files.fileExists(part)) return part;
  }
  return files.fileExists(folder) ? folder : std::string();
}

}  // namespace

void CheckTargetFolder(const std::string& folder) {
  if (core::Trim(folder).empty()) throw UnusableTarget("储存目录为空");
  if (!onDrive(folder) && !onShare(folder)) throw UnusableTarget("储存目录不是完整路径:" + folder);
  const std::string bare = withoutTrailingSlash(folder);
  if (units(bare) > target_limits::kMaxFolderUnits) throw UnusableTarget("储存目录路径过长:" + bare);
}

void CheckTargetMade(platform::IFileSystem& files, const std::string& folder, const std::string& path,
                     std::size_t maxUnits) {
  const std::string bare = withoutTrailingSlash(folder);
  if (!files.directoryExists(bare)) {
    // The missing drive is tested first, since the later messages would hide that cause.
    if (onDrive(bare) && !files.directoryExists(bare.substr(0, 3)))
      throw UnusableTarget("储存目录所在的磁盘不存在:" + bare.substr(0, 3));
    const std::string file = fileInTheWay(files, bare);
    if (!file.empty()) throw UnusableTarget("储存目录被同名文件占用:" + file);
    throw UnusableTarget("无法创建储存目录:" + bare);
  }
  if (units(withoutTrailingSlash(path)) > maxUnits) throw UnusableTarget("保存路径过长:" + path);
}

}  // namespace fetchora::engine
