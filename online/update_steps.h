// The steps of a self-update: download, verification and the swap of one
// file at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "online/online_settings.h"
#include "online/signature_check.h"
#include "online/update_host.h"
#include "platform/types.h"

namespace fetchora::core {
struct Runtime;
}
namespace fetchora::platform {
class IFileSystem;
}

namespace fetchora::online {

inline constexpr const char* kUpdateCaption = "Fetchora";

// One run of the update task and what its steps share.
struct UpdateRun {
  core::Runtime& rt;
  IUpdateHost& host;
  OnlineSettings settings;
  std::shared_ptr<ISignatureVerifier> verifier;
  platform::Hwnd owner = 0;
  std::string programFile;   // full path of the running program
  std::string manifestCopy;  // deleted before a restart
  bool restarting = false;   // the program file was replaced; the task ends
  bool hidden = false;       // the main window was hidden for the update
};

// The folder named by TEMP, else the program folder.
std::string TempFolder(core::Runtime& rt);

// GET into memory, then one write of the whole body. False on any error:
// no answer, a status other than 2xx, a file error.
bool DownloadToFile(core::Runtime& rt, const std::string& address, const std::string& path,
                    std::uint32_t timeoutMs);

// Moves with copy allowed and replace existing, then plainly when that
// fails. False unless `from` exists and `to` is not blank.
bool MoveFileReplacing(platform::IFileSystem& files, const std::string& from, const std::string& to);

// Puts `tmp` in place of `target`, keeping the old file under `backup`
// until the new one is in place and bringing it back when the new one
// cannot be moved in. When `target` is the program file, opens the
// after-update page, starts the new program and asks the host to end.
bool SwapInFile(UpdateRun& run, const std::string& target, const std::string& backup, const std::string& tmp);

// Downloads `address`, verifies the file and swaps it in for `target`.
// Temporary files are removed whatever the outcome.
bool UpdateOneFile(UpdateRun& run, const std::string& target, const std::string& address);

}  // namespace fetchora::online
