#include "online/update_check.h"

#include "core/runtime.h"
#include "core/text.h"
#include "online/trusted_publisher.h"
#include "online/update_manifest.h"
#include "online/update_names.h"
#include "online/update_steps.h"
#include "online/version.h"

namespace fetchora::online {

namespace {

using platform::mb::kIconWarning;

constexpr int kLogChannel = 2;

int Box(UpdateRun& run, const char* text, std::uint32_t flags) {
  return run.rt.os.dialogs().messageBox(run.owner, text, kUpdateCaption, flags);
}

// The notice stays open on a task of its own; the update does not wait.
void ShowUpdatingNotice(UpdateRun& run) {
  core::Runtime& rt = run.rt;
  const platform::Hwnd owner = run.owner;
  rt.os.threads().start("UpdateNotice", [&rt, owner] {
    rt.os.dialogs().messageBox(owner, kUpdatingText, kUpdateCaption, kIconWarning);
  });
}

// One entry of the manifest; false when it failed.
bool UpdateEntry(UpdateRun& run, const ManifestEntry& entry) {
  // Only files of the program folder are updated.
  if (!IsContainedRelativePath(entry.path)) {
    core::AddLog(run.rt, "Update: refused entry \"" + entry.path + "\"", kLogChannel);
    return false;
  }
  platform::IFileSystem& files = run.rt.os.files();
  const std::string target = run.rt.GCF.AppPath + entry.path;
  if (files.fileExists(BackupPathOf(target))) files.deleteFile(BackupPathOf(target));
  return UpdateOneFile(run, target, entry.address);
}

void UpdateEntries(UpdateRun& run) {
  const std::vector<ManifestEntry> entries =
      ParseUpdateManifest(run.rt.os.files().readFile(run.manifestCopy), run.rt.os.system());
  run.host.hideForUpdate();
  run.hidden = true;
  for (const ManifestEntry& entry : entries) {
    const bool ok = UpdateEntry(run, entry);
    if (run.restarting) return;
    if (!ok) {
      Box(run, kFileFailedText, kIconWarning);
      return;
    }
  }
}

void RunUpdateTask(UpdateRun& run) {
  if (Box(run, kAskUpdateText, kIconWarning | platform::mb::kOkCancel) != platform::mb::kIdOk) return;
  Box(run, kSecurityHintText, kIconWarning);
  ShowUpdatingNotice(run);
  platform::IFileSystem& files = run.rt.os.files();
  run.manifestCopy = ManifestCopyPath(TempFolder(run.rt), UpdateStamp(run.rt.os.clock().localTime()));
  try {
    if (DownloadToFile(run.rt, ServerUrl(run.settings, kManifestPath), run.manifestCopy,
                       run.settings.DownloadTimeoutMs))
      UpdateEntries(run);
    else
      Box(run, kManifestFailedText, kIconWarning);
  } catch (const std::exception& e) {
    core::AddLog(run.rt, std::string("Update: ") + e.what(), kLogChannel);
    Box(run, kFileFailedText, kIconWarning);
  }
  if (run.restarting) return;
  // The program goes on: its window and tray icon come back.
  if (run.hidden) run.host.showAfterUpdate();
  if (files.fileExists(run.manifestCopy)) files.deleteFile(run.manifestCopy);
  run.rt.os.system().shellExecute(run.owner, "Open", ServerUrl(run.settings, kProductPagePath), "", "",
                                  platform::sw::kShowNormal);
}

// The backups an earlier update could not delete while the running program
// held them (its loaded library), next to the file that replaced them. A
// backup whose file is missing holds the only copy and stays.
void RemoveLeftoverBackups(core::Runtime& rt, const std::string& folder) {
  if (folder.empty()) return;
  platform::IFileSystem& files = rt.os.files();
  std::vector<platform::DirEntry> entries;
  try {
    entries = files.listDirectory(folder);
  } catch (const std::exception&) {
    return;
  }
  for (const platform::DirEntry& backup : entries) {
    if (backup.isDirectory || backup.name.size() <= 4 ||
        !core::SameText(backup.name.substr(backup.name.size() - 4), ".bak"))
      continue;
    for (const platform::DirEntry& file : entries) {
      if (file.isDirectory || core::SameText(file.name, backup.name) ||
          !core::SameText(BackupPathOf(file.name), backup.name))
        continue;
      files.deleteFile(folder + backup.name);
      break;
    }
  }
}

// No trusted publisher: every download would be refused, so none is made.
void TellNoPublisher(UpdateRun& run, const std::string& newVer) {
  core::AddLog(run.rt, "Update: no trusted publisher is set; version " + newVer + " is not downloaded",
               kLogChannel);
  Box(run, kNoPublisherText, kIconWarning);
}

}  // namespace

Updater::Updater(core::Runtime& rt, IUpdateHost& host, OnlineSettings settings,
                 std::shared_ptr<ISignatureVerifier> verifier)
    : rt_(rt), host_(host), settings_(std::move(settings)), verifier_(std::move(verifier)) {
  if (!verifier_) verifier_ = MakePublisherVerifier(settings_.TrustedPublisher);
}

void Updater::CheckUpdate(const std::string& NewVer) {
  if (core::Trim(NewVer).empty()) return;
  const std::string programFile = rt_.os.system().ownImagePath();
  const std::string leftover = BackupPathOf(programFile);
  if (rt_.os.files().fileExists(leftover)) rt_.os.files().deleteFile(leftover);
  RemoveLeftoverBackups(rt_, rt_.GCF.AppPath);
  if (VersionNumber(kVersionText) >= VersionNumber(NewVer)) return;
  // A banner that reloads reports again: one update at a time.
  if (running()) return;
  const bool canVerify = !TrustedPublisher(settings_.TrustedPublisher).empty();
  if (!canVerify && toldNoPublisher_) return;
  auto run = std::make_shared<UpdateRun>(
      UpdateRun{rt_, host_, settings_, verifier_, host_.mainWindow(), programFile, {}, false, false});
  if (!canVerify) {
    toldNoPublisher_ = true;
    task_ = rt_.os.threads().start("Update", [run, NewVer] { TellNoPublisher(*run, core::Trim(NewVer)); });
    return;
  }
  task_ = rt_.os.threads().start("Update", [run] { RunUpdateTask(*run); });
}

bool Updater::running() const {
  return task_ && !task_->finished();
}

void Updater::join() {
  if (task_) task_->join();
}

}  // namespace fetchora::online
