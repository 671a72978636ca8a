/*
 * Cuts the folder part off an export path and throws when that folder does not exist.
 */
#include "store/export/export_folder.h"

namespace fetchora::store {

namespace {

// "D:\out\a.csv" -> "D:\out"; a drive root keeps its backslash.
std::string folderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return {};
  // For "D:\a.csv" the cut is at 2 and the result "D:\"; a bare "D:" would mean the current folder
  // of that drive.
  if (cut == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, cut);
}

}  // namespace

ExportFolderMissing::ExportFolderMissing(const std::string& folder)
    : std::runtime_error("导出目录不存在，请重新选择保存位置：" + folder + "  ") {}

void CheckExportFolder(platform::IFileSystem& files, const std::string& path) {
  const std::string folder = folderOf(path);
  if (!folder.empty() && !files.directoryExists(folder)) throw ExportFolderMissing(folder);
}

}  // namespace fetchora::store
