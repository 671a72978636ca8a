/*
 * Carries an update from the manifest entries to the restart. StageFiles downloads each file to a
 * temporary path and checks it, alone and then with the others, before anything in the program
 * folder is changed. SwapInFiles takes that list and moves the files into place, keeping each old
 * file as a backup until all swaps have succeeded. A refusal travels as an UpdateRefused
 * exception, a failed swap as a false result after the undo. The steps share one UpdateRun for
 * settings, host and verifier.
 */
#include "online/update_steps.h"

#include <algorithm>

#include "core/program_files.h"
#include "core/runtime.h"
#include "core/text.h"
#include "online/install_check.h"
#include "online/update_architecture.h"
#include "online/update_names.h"
#include "online/update_record.h"
#include "platform/streams.h"

namespace fetchora::online {

namespace {

using platform::IFileSystem;

void DeleteIfExists(IFileSystem& files, const std::string& path) {
  if (files.fileExists(path)) files.deleteFile(path);
}

void OpenInShell(UpdateRun& run, const std::string& target) {
  // A blank target opens nothing, so an empty AfterUpdatePage means no page.
  if (core::Trim(target).empty()) return;
  run.rt.os.system().shellExecute(run.owner, "Open", target, "", "", platform::sw::kShowNormal);
}

void Restart(UpdateRun& run, const std::string& newProgram) {
  // Set first because endForRestart may return; the flag then still shows that this run has handed
  // over to the new program. The order below matters too: the instance is released before the new
  // program is opened, and ending the process comes last.
  run.restarting = true;
  DeleteIfExists(run.rt.os.files(), run.manifestCopy);
  core::AddLog(run.rt, "Update: restarting " + newProgram, kUpdateLogChannel);
  OpenInShell(run, run.settings.AfterUpdatePage);
  run.host.releaseInstance();
  OpenInShell(run, newProgram);
  run.host.endForRestart();
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A download path no other file of this update uses.
std::string FreeTempPath(UpdateRun& run, const std::string& target, const std::vector<StagedFile>& staged) {
  std::string tmp = DownloadTempPath(TempFolder(run.rt), target, UpdateStamp(run.rt.os.clock().localTime()));
  const auto taken = [&](const std::string& p) {
    return std::any_of(staged.begin(), staged.end(),
                       [&](const StagedFile& s) { return core::SameText(s.tmp, p); });
  };
  // Cuts the four characters of ".TMP", so a second file with the same name and stamp gets "-2"
  // before the extension, a third "-3".
  const std::string stem = tmp.substr(0, tmp.size() - 4);
  for (int n = 2; taken(tmp); ++n) tmp = stem + "-" + core::IntToStr(n) + ".TMP";
  return tmp;
}

// The checks of one downloaded file against the name it is listed as and
// the running program's version.
PeVersionInfo CheckDownload(UpdateRun& run, const StagedFile& file) {
  std::string bytes;
  try {
    bytes = run.rt.os.files().readFile(file.tmp);
  } catch (const platform::FileError& e) {
    throw UpdateRefused(file.tmp + " unreadable: " + e.what());
  }
  const std::string name = FileNameOf(file.target);
  try {
    // The signature is checked before the headers are read, so the machine, name and version below
    // are taken from bytes that the verifier has accepted. A SignatureError becomes an
    // UpdateRefused that names the file.
    run.verifier->verify(bytes);
    const std::uint16_t machine = ReadPeMachine(bytes);
    if (machine != PeMachineFor(run.settings.Architecture))
      throw UpdateRefused(name + " refused: the file is built for " + MachineName(machine) +
                          ", this program for " + run.settings.Architecture);
    const PeVersionInfo info = ReadPeVersionInfo(bytes);
    // The signature covers the content, not the name in the manifest. This comparison stops a
    // properly signed file from being installed under another file's name.
    if (!core::SameText(info.originalFilename, name))
      throw UpdateRefused(name + " refused: the file is built as \"" + info.originalFilename + "\"");
    // An equal version passes here; CheckTogether is the one that demands a newer one.
    if (info.fileVersion < OwnFileVersion())
      throw UpdateRefused(name + " refused: version " + info.fileVersion.text() + " is older than " +
                          OwnFileVersion().text());
    return info;
  } catch (const SignatureError& e) {
    throw UpdateRefused(name + " refused: " + e.what());
  }
}

// The files together: one version, newer than the running program, and
// the program and its library of one version afterwards.
void CheckTogether(UpdateRun& run, const std::vector<StagedFile>& staged) {
  // A manifest without entries is no refusal: nothing is staged, and SwapInFiles then returns true
  // without a restart.
  if (staged.empty()) return;
  const FileVersion version = staged.front().version.fileVersion;
  for (const StagedFile& f : staged)
    if (f.version.fileVersion != version)
      throw UpdateRefused("the files are of different versions (" + version.text() + ", " +
                          f.version.fileVersion.text() + ")");
  // All files share one version at this point, so comparing the first one's is enough.
  if (!(OwnFileVersion() < version))
    throw UpdateRefused("the files are version " + version.text() + ", nothing newer than the running " +
                        OwnFileVersion().text());
  // SwapInFiles restarts just when the program file was replaced, so an update without it would
  // leave the old program running beside newer files.
  const bool programListed = std::any_of(staged.begin(), staged.end(), [&](const StagedFile& f) {
    return core::SameText(f.target, run.programFile);
  });
  if (!programListed)
    throw UpdateRefused("the files of version " + version.text() + " do not include the program file");
  // A library the update leaves in place must already be the new version's.
  const std::string folder = run.rt.GCF.AppPath;
  const bool libraryListed = std::any_of(staged.begin(), staged.end(), [&](const StagedFile& f) {
    return core::SameText(FileNameOf(f.target), core::kHookLibraryName);
  });
  if (!libraryListed) {
    // An empty text means that the library in the folder fits the new version.
    const std::string mismatch = LibraryMismatch(run.rt.os.files(), folder, version);
    if (!mismatch.empty()) throw UpdateRefused("the update leaves a library of another version: " + mismatch);
  }
}

void RecordBackup(UpdateRun& run, const std::string& backup) {
  if (run.rt.GCF.AppData.empty()) return;
  // The record is read from disk again on each call, so backups noted earlier are kept when it is
  // saved.
  UpdateRecord record(run.rt.os.files(), run.rt.GCF.AppData + kUpdateRecordName);
  record.addBackup(backup);
  if (!record.save()) core::AddLog(run.rt, "Update: cannot record the backup " + backup, kUpdateLogChannel);
}

// Puts the old file of a swapped entry back.
void PutBack(UpdateRun& run, const StagedFile& file) {
  IFileSystem& files = run.rt.os.files();
  // A file that did not exist before the update has no backup, so undoing it means deleting it. A
  // failure is just logged, so that the remaining files are still put back.
  const bool ok =
      file.hadTarget ? MoveFileReplacing(files, file.backup, file.target) : files.deleteFile(file.target);
  if (!ok)
    core::AddLog(run.rt, "Update: " + file.target + " could not be put back; the old file is " + file.backup,
                 kUpdateLogChannel);
}

}  // namespace

std::string TempFolder(core::Runtime& rt) {
  const auto temp = rt.os.system().environment("TEMP");
  if (temp && !core::Trim(*temp).empty()) return *temp;
  return rt.GCF.AppPath;
}

bool DownloadToFile(core::Runtime& rt, const std::string& address, const std::string& path,
                    std::uint32_t timeoutMs, std::uint64_t maxBytes) {
  IFileSystem& files = rt.os.files();
  try {
    std::unique_ptr<platform::IFileWriter> writer = platform::CreateFileWriter(files, path);
    const platform::HttpResponse response =
        platform::GetLimited(rt.os.http(), address, timeoutMs, maxBytes,
                             [&writer](std::string_view piece) { writer->write(piece); });
    // Closed before the status is looked at, so that the file is no longer open when it is deleted
    // below. The body of an error answer, such as a 404 page, has been written to it as well.
    writer->close();
    if (response.status < 200 || response.status > 299) {
      core::AddLog(rt, "Update: " + address + " answered " + core::IntToStr(response.status),
                   kUpdateLogChannel);
      DeleteIfExists(files, path);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    core::AddLog(rt, "Update: download of " + address + " failed: " + e.what(), kUpdateLogChannel);
    // A failed clean-up is swallowed, so the caller gets false for the download and not a second
    // exception.
    try {
      DeleteIfExists(files, path);
    } catch (const std::exception&) {
    }
    return false;
  }
}

bool MoveFileReplacing(IFileSystem& files, const std::string& from, const std::string& to) {
  if (!files.exists(from) || core::Trim(to).empty()) return false;
  if (files.moveFile(from, to, platform::movefile::kCopyAllowed | platform::movefile::kReplaceExisting))
    return true;
  return files.moveFile(from, to, 0);
}

std::vector<StagedFile> StageFiles(UpdateRun& run, const std::vector<ManifestEntry>& entries) {
  std::vector<StagedFile> staged;
  try {
    for (const ManifestEntry& entry : entries) {
      // Only files of the program folder are updated.
      if (!IsContainedRelativePath(entry.path))
        throw UpdateRefused("refused entry \"" + entry.path + "\": not a file of the program folder");
      StagedFile file;
      // AppPath is joined without a separator, so it has to end with one.
      file.target = run.rt.GCF.AppPath + entry.path;
      file.backup = BackupPathOf(file.target);
      // Backups are compared too: "tool.exe" and "tool.dll" would both go to "tool.bak", and the
      // second swap would destroy the old file of the first.
      for (const StagedFile& s : staged)
        if (core::SameText(s.target, file.target) || core::SameText(s.backup, file.backup))
          throw UpdateRefused("refused entry \"" + entry.path + "\": listed twice");
      file.tmp = FreeTempPath(run, file.target, staged);
      // Added before the download starts, so that the catch block below also removes this file
      // when its download or check fails. From here on the list's copy counts, not the local one.
      staged.push_back(file);
      if (!DownloadToFile(run.rt, entry.address, file.tmp, run.settings.DownloadTimeoutMs,
                          run.settings.MaxFileBytes))
        throw UpdateRefused(entry.path + " could not be downloaded");
      staged.back().version = CheckDownload(run, staged.back());
    }
    CheckTogether(run, staged);
  } catch (...) {
    RemoveDownloads(run, staged);
    throw;
  }
  return staged;
}

bool SwapInFile(UpdateRun& run, StagedFile& file) {
  IFileSystem& files = run.rt.os.files();
  // Checked before the old file is moved away, so a vanished download leaves the target untouched.
  if (!files.fileExists(file.tmp)) return false;
  // Remembered in the entry because PutBack needs it later to choose between restoring and
  // deleting.
  file.hadTarget = files.exists(file.target);
  if (file.hadTarget) {
    DeleteIfExists(files, file.backup);
    if (!MoveFileReplacing(files, file.target, file.backup)) return false;
  }
  if (MoveFileReplacing(files, file.tmp, file.target)) return true;
  // The old file goes back where it was.
  if (file.hadTarget && !MoveFileReplacing(files, file.backup, file.target))
    core::AddLog(run.rt, "Update: " + file.target + " could not be restored; the old file is " + file.backup,
                 kUpdateLogChannel);
  return false;
}

bool SwapInFiles(UpdateRun& run, std::vector<StagedFile>& files) {
  // The program file goes last: its swap ends with the restart.
  std::stable_partition(files.begin(), files.end(),
                        [&](const StagedFile& f) { return !core::SameText(f.target, run.programFile); });
  // Counts the finished swaps and is also the index of the current file. If the file at index 2
  // fails, SwapInFile has dealt with that one itself, and the loop below puts back 1, then 0.
  std::size_t done = 0;
  for (; done < files.size(); ++done) {
    if (SwapInFile(run, files[done])) continue;
    core::AddLog(run.rt, "Update: " + files[done].target + " could not be swapped in; the update is undone",
                 kUpdateLogChannel);
    while (done > 0) PutBack(run, files[--done]);
    RemoveDownloads(run, files);
    return false;
  }
  // Backups are deleted from here on, after the last swap, since PutBack depends on them until
  // then.
  IFileSystem& fs = run.rt.os.files();
  bool programReplaced = false;
  for (const StagedFile& f : files) {
    // The backup of a file in use (the running program, its loaded
    // library) cannot be deleted now: a later run deletes it.
    if (f.hadTarget && fs.fileExists(f.backup) && !fs.deleteFile(f.backup)) RecordBackup(run, f.backup);
    programReplaced = programReplaced || core::SameText(f.target, run.programFile);
  }
  // Comes after the loop because the restart may end the process, and backups not yet recorded
  // would be forgotten.
  if (programReplaced) Restart(run, run.programFile);
  return true;
}

void RemoveDownloads(UpdateRun& run, const std::vector<StagedFile>& files) {
  for (const StagedFile& f : files) {
    // Each file has its own try, so one that cannot be deleted does not keep the others from being
    // removed. Downloads already swapped in are no longer at their temporary path and are skipped.
    try {
      DeleteIfExists(run.rt.os.files(), f.tmp);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace fetchora::online
