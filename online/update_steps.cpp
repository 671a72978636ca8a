#include "online/update_steps.h"

#include "core/runtime.h"
#include "core/text.h"
#include "online/update_names.h"

namespace fetchora::online {

namespace {

using platform::IFileSystem;

constexpr int kLogChannel = 2;

void DeleteIfExists(IFileSystem& files, const std::string& path) {
  if (files.fileExists(path)) files.deleteFile(path);
}

void OpenInShell(UpdateRun& run, const std::string& target) {
  if (core::Trim(target).empty()) return;
  run.rt.os.system().shellExecute(run.owner, "Open", target, "", "", platform::sw::kShowNormal);
}

void Restart(UpdateRun& run, const std::string& newProgram) {
  run.restarting = true;
  DeleteIfExists(run.rt.os.files(), run.manifestCopy);
  core::AddLog(run.rt, "Update: restarting " + newProgram, kLogChannel);
  OpenInShell(run, run.settings.AfterUpdatePage);
  run.host.releaseInstance();
  OpenInShell(run, newProgram);
  run.host.endForRestart();
}

bool Verified(UpdateRun& run, const std::string& target, const std::string& tmp) {
  try {
    run.verifier->verify(run.rt.os.files().readFile(tmp));
    return true;
  } catch (const SignatureError& e) {
    core::AddLog(run.rt, "Update: " + target + " refused: " + e.what(), kLogChannel);
  } catch (const platform::FileError& e) {
    core::AddLog(run.rt, "Update: " + tmp + " unreadable: " + e.what(), kLogChannel);
  }
  return false;
}

}  // namespace

std::string TempFolder(core::Runtime& rt) {
  const auto temp = rt.os.system().environment("TEMP");
  if (temp && !core::Trim(*temp).empty()) return *temp;
  return rt.GCF.AppPath;
}

bool DownloadToFile(core::Runtime& rt, const std::string& address, const std::string& path,
                    std::uint32_t timeoutMs) {
  try {
    const platform::HttpResponse response = rt.os.http().get(address, timeoutMs);
    if (response.status < 200 || response.status > 299) {
      core::AddLog(rt, "Update: " + address + " answered " + core::IntToStr(response.status), kLogChannel);
      return false;
    }
    rt.os.files().writeFile(path, response.body);
    return true;
  } catch (const std::exception& e) {
    core::AddLog(rt, "Update: download of " + address + " failed: " + e.what(), kLogChannel);
    return false;
  }
}

bool MoveFileReplacing(IFileSystem& files, const std::string& from, const std::string& to) {
  if (!files.exists(from) || core::Trim(to).empty()) return false;
  if (files.moveFile(from, to, platform::movefile::kCopyAllowed | platform::movefile::kReplaceExisting))
    return true;
  return files.moveFile(from, to, 0);
}

bool SwapInFile(UpdateRun& run, const std::string& target, const std::string& backup,
                const std::string& tmp) {
  IFileSystem& files = run.rt.os.files();
  DeleteIfExists(files, backup);
  if (!files.fileExists(tmp)) return false;
  const bool hadTarget = files.exists(target);
  if (hadTarget && !MoveFileReplacing(files, target, backup)) return false;
  if (!MoveFileReplacing(files, tmp, target)) {
    // The old file goes back where it was.
    if (hadTarget && !MoveFileReplacing(files, backup, target))
      core::AddLog(run.rt, "Update: " + target + " could not be restored; the old file is " + backup,
                   kLogChannel);
    return false;
  }
  DeleteIfExists(files, backup);
  DeleteIfExists(files, tmp);
  if (core::SameText(target, run.programFile)) Restart(run, target);
  return true;
}

bool UpdateOneFile(UpdateRun& run, const std::string& target, const std::string& address) {
  IFileSystem& files = run.rt.os.files();
  const std::string tmp =
      DownloadTempPath(TempFolder(run.rt), target, UpdateStamp(run.rt.os.clock().localTime()));
  const std::string backup = BackupPathOf(target);
  bool ok = DownloadToFile(run.rt, address, tmp, run.settings.DownloadTimeoutMs);
  if (ok) ok = Verified(run, target, tmp) && SwapInFile(run, target, backup, tmp);
  if (run.restarting) return ok;
  DeleteIfExists(files, tmp);
  // A backup is kept while the target is missing: it holds the old file.
  if (files.exists(target)) DeleteIfExists(files, backup);
  return ok;
}

}  // namespace fetchora::online
