#include "online/update_check.h"

#include "core/runtime.h"
#include "core/text.h"
#include "online/trusted_publisher.h"
#include "online/update_manifest.h"
#include "online/update_names.h"
#include "online/update_record.h"
#include "online/update_steps.h"
#include "online/version.h"

namespace fetchora::online {

namespace {

using platform::mb::kIconWarning;

// The main window's UI thread shows the box when the host can.
int Box(UpdateRun& run, const char* text, std::uint32_t flags) {
  if (const std::optional<int> answer = run.host.showBox(text, flags)) return *answer;
  return run.rt.os.dialogs().messageBox(run.owner, text, kUpdateCaption, flags);
}

// The notice stays open on its own; the update does not wait.
void ShowUpdatingNotice(UpdateRun& run) {
  if (run.host.showNotice(kUpdatingText, kIconWarning)) return;
  core::Runtime& rt = run.rt;
  const platform::Hwnd owner = run.owner;
  rt.os.threads().start("UpdateNotice", [&rt, owner] {
    rt.os.dialogs().messageBox(owner, kUpdatingText, kUpdateCaption, kIconWarning);
  });
}

std::string RecordPath(core::Runtime& rt) {
  return rt.GCF.AppData.empty() ? std::string() : rt.GCF.AppData + kUpdateRecordName;
}

// A completed update: its version is not offered again.
void RecordInstalled(UpdateRun& run) {
  UpdateRecord record(run.rt.os.files(), RecordPath(run.rt));
  record.setInstalledFor(run.offeredVersion);
  if (!record.save()) core::AddLog(run.rt, "Update: cannot record the installed version", kUpdateLogChannel);
}

void Refuse(UpdateRun& run, const std::string& why) {
  run.failed = true;
  core::AddLog(run.rt, "Update: " + why, kUpdateLogChannel);
  Box(run, kFileFailedText, kIconWarning);
}

// Every file first, then all of them at once.
void UpdateEntries(UpdateRun& run) {
  const std::string manifest = run.rt.os.files().readFile(run.manifestCopy);
  const std::vector<ManifestEntry> entries = ParseUpdateManifest(manifest, run.rt.os.system());
  run.host.hideForUpdate();
  run.hidden = true;
  std::vector<StagedFile> staged;
  try {
    staged = StageFiles(run, entries);
  } catch (const UpdateRefused& e) {
    return Refuse(run, e.what());
  }
  if (staged.empty()) return;
  // Recorded first: a swap of the program file does not come back.
  RecordInstalled(run);
  if (!SwapInFiles(run, staged)) {
    UpdateRecord record(run.rt.os.files(), RecordPath(run.rt));
    record.setInstalledFor("");
    record.save();
    Refuse(run, "the files could not be swapped in");
  }
}

void RunUpdateTask(UpdateRun& run) {
  if (Box(run, kAskUpdateText, kIconWarning | platform::mb::kOkCancel) != platform::mb::kIdOk) return;
  Box(run, kSecurityHintText, kIconWarning);
  ShowUpdatingNotice(run);
  platform::IFileSystem& files = run.rt.os.files();
  run.manifestCopy = ManifestCopyPath(TempFolder(run.rt), UpdateStamp(run.rt.os.clock().localTime()));
  try {
    if (DownloadToFile(run.rt, ServerUrl(run.settings, ManifestPathFor(run.settings.Architecture)),
                       run.manifestCopy, run.settings.DownloadTimeoutMs, run.settings.MaxPageBytes)) {
      UpdateEntries(run);
    } else {
      run.failed = true;
      Box(run, kManifestFailedText, kIconWarning);
    }
  } catch (const std::exception& e) {
    Refuse(run, e.what());
  }
  if (run.restarting) return;
  // The program goes on: its window and tray icon come back.
  if (run.hidden) run.host.showAfterUpdate();
  if (files.fileExists(run.manifestCopy)) files.deleteFile(run.manifestCopy);
  run.rt.os.system().shellExecute(run.owner, "Open", ServerUrl(run.settings, kProductPagePath), "", "",
                                  platform::sw::kShowNormal);
}

// The backups an earlier update made and could not delete while the
// running program held them. A backup whose file is missing holds the
// only copy and stays.
void RemoveRecordedBackups(core::Runtime& rt) {
  const std::string path = RecordPath(rt);
  UpdateRecord record(rt.os.files(), path);
  if (record.backups().empty()) return;
  platform::IFileSystem& files = rt.os.files();
  const std::vector<std::string> backups = record.backups();
  for (const std::string& backup : backups) {
    try {
      if (!files.fileExists(backup)) {
        record.removeBackup(backup);
        continue;
      }
      // The file the backup was made of: same folder and name, any extension.
      const std::string folder = backup.substr(0, backup.find_last_of('\\') + 1);
      bool replaced = false;
      for (const platform::DirEntry& e : files.listDirectory(folder))
        if (!e.isDirectory && core::SameText(BackupPathOf(folder + e.name), backup) &&
            !core::SameText(folder + e.name, backup))
          replaced = true;
      if (replaced && files.deleteFile(backup)) record.removeBackup(backup);
    } catch (const std::exception&) {
    }
  }
  record.save();
}

// No trusted publisher: every download would be refused, so none is made.
void TellNoPublisher(UpdateRun& run, const std::string& newVer) {
  core::AddLog(run.rt, "Update: no trusted publisher is set; version " + newVer + " is not downloaded",
               kUpdateLogChannel);
  Box(run, kNoPublisherText, kIconWarning);
}

}  // namespace

Updater::Updater(core::Runtime& rt, IUpdateHost& host, OnlineSettings settings,
                 std::shared_ptr<ISignatureVerifier> verifier)
    : rt_(rt), host_(host), settings_(std::move(settings)), verifier_(std::move(verifier)) {
  if (!verifier_) verifier_ = MakePublisherVerifier(settings_.TrustedPublisher);
}

void Updater::CheckUpdate(const std::string& NewVer) {
  const std::string offered = core::Trim(NewVer);
  if (offered.empty()) return;
  RemoveRecordedBackups(rt_);
  if (VersionNumber(kVersionText) >= VersionNumber(NewVer)) return;
  // A banner that reloads reports again: one update at a time, none after
  // one that failed in this run, and none for a version already installed.
  if (running()) return;
  if (run_ && run_->failed) return;
  if (UpdateRecord(rt_.os.files(), RecordPath(rt_)).installedFor() == offered) {
    if (!toldInstalled_)
      core::AddLog(rt_, "Update: version " + offered + " was installed already", kUpdateLogChannel);
    toldInstalled_ = true;
    return;
  }
  const bool canVerify = !TrustedPublisher(settings_.TrustedPublisher).empty();
  if (!canVerify && toldNoPublisher_) return;
  run_ = std::make_shared<UpdateRun>(UpdateRun{
      rt_, host_, settings_, verifier_, host_.mainWindow(), rt_.os.system().ownImagePath(), {}, offered});
  auto run = run_;
  if (!canVerify) {
    toldNoPublisher_ = true;
    task_ = rt_.os.threads().start("Update", [run, offered] { TellNoPublisher(*run, offered); });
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
