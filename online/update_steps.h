// The steps of a self-update: the download of every file, its checks, and
// the swap of all files at once, undone as a whole when a step fails.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "online/online_settings.h"
#include "online/pe_version.h"
#include "online/signature_check.h"
#include "online/update_host.h"
#include "online/update_manifest.h"
#include "platform/types.h"

namespace fetchora::core {
struct Runtime;
}
namespace fetchora::platform {
class IFileSystem;
}

namespace fetchora::online {

inline constexpr const char* kUpdateCaption = "Fetchora";
// The log channel the update task writes on.
inline constexpr int kUpdateLogChannel = 2;

// One run of the update task and what its steps share.
struct UpdateRun {
  core::Runtime& rt;
  IUpdateHost& host;
  OnlineSettings settings;
  std::shared_ptr<ISignatureVerifier> verifier;
  platform::Hwnd owner = 0;
  std::string programFile;     // full path of the running program
  std::string manifestCopy;    // deleted before a restart
  std::string offeredVersion;  // the banner's version text that started the run
  bool restarting = false;     // the program file was replaced; the task ends
  bool hidden = false;         // the main window was hidden for the update
  bool failed = false;         // the update failed or its files were refused
};

// A file of the update that is not installed; what() says why.
class UpdateRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A downloaded file that passed its checks and waits to be swapped in.
struct StagedFile {
  std::string target;  // in the program folder
  std::string backup;  // where the old target goes meanwhile
  std::string tmp;     // the download
  PeVersionInfo version;
  bool hadTarget = false;  // set by the swap
};

// The folder named by TEMP, else the program folder.
std::string TempFolder(core::Runtime& rt);

// GET straight to the file, at most `maxBytes` of it. False on any error:
// no answer, a status other than 2xx, a larger body, a file error; the file
// is then removed.
bool DownloadToFile(core::Runtime& rt, const std::string& address, const std::string& path,
                    std::uint32_t timeoutMs, std::uint64_t maxBytes);

// Moves with copy allowed and replace existing, then plainly when that
// fails. False unless `from` exists and `to` is not blank.
bool MoveFileReplacing(platform::IFileSystem& files, const std::string& from, const std::string& to);

// Downloads and checks the file of every entry: inside the program folder,
// listed once, signed by the trusted publisher, built under the name it is
// listed as, not older than the running program, of one version with the
// others and newer than the running program, and leaving the program and
// its library of one version. Throws UpdateRefused (its downloads removed).
std::vector<StagedFile> StageFiles(UpdateRun& run, const std::vector<ManifestEntry>& entries);

// Puts `file.tmp` in place of `file.target`, the old target going to
// `file.backup`; on failure the old file is brought back. The backup stays.
bool SwapInFile(UpdateRun& run, StagedFile& file);

// Swaps in every staged file, the program file last. When one cannot be
// swapped in, every file swapped before is put back and the result is
// false. Afterwards the backups are deleted; those of files in use are
// recorded for a later run. Does not return when the program file was
// replaced: the new program starts.
bool SwapInFiles(UpdateRun& run, std::vector<StagedFile>& files);

// Removes the downloads of `files` that are still there.
void RemoveDownloads(UpdateRun& run, const std::vector<StagedFile>& files);

}  // namespace fetchora::online
