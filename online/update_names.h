// The file names of a self-update: backups, temporary copies and their
// time stamp, and the check of a path that the manifest names.
#pragma once

#include <string>

#include "platform/types.h"

namespace fetchora::online {

// "yyMMdhnss": two-digit year and month, day and 24-hour hour without a
// leading zero, two-digit minute and second (9:05:05 on 1 December 2015
// gives "1512190505").
std::string UpdateStamp(const platform::LocalTime& t);

// The path with its extension replaced by ".bak" (Fetchora.exe ->
// Fetchora.bak); ".bak" is added to a name without extension.
std::string BackupPathOf(const std::string& path);

// TEMP\~Fetchora<stamp>.ini
std::string ManifestCopyPath(const std::string& tempFolder, const std::string& stamp);
// TEMP\~<target's name without extension><stamp>.TMP
std::string DownloadTempPath(const std::string& tempFolder, const std::string& target,
                             const std::string& stamp);

// True for a path that stays inside the folder it is relative to: not
// empty, no drive or root, no ".." element.
bool IsContainedRelativePath(const std::string& path);

}  // namespace fetchora::online
