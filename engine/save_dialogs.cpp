#include "engine/save_dialogs.h"

#include <algorithm>
#include <set>

#include "core/naming_expand.h"
#include "core/naming_safe_name.h"
#include "core/naming_target.h"
#include "core/text.h"
#include "engine/dialog_controls.h"
#include "engine/dialog_input.h"
#include "engine/target_check.h"

namespace fetchora::engine {

using namespace platform;
using namespace dialog_timing;
using core::AddLog;
using core::Delay;

namespace {

// The name QQ gives an offer it saves into a folder chosen in its folder
// dialog: the name as listed, with what Windows drops from the end of a
// name (blanks and dots) left off.
std::string NameInChosenFolder(const core::TSaveFile& offer) {
  std::string name = offer.OfferedName.empty() ? offer.RevFile : offer.OfferedName;
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name.empty() ? offer.RevFile : name;
}

constexpr const char* kDialogClass = "#32770";
constexpr const char* kFolderTitle = "浏览文件夹";
constexpr const char* kSaveAsTitle = "另存为";
constexpr const char* kSaveAsTitleTraditional = "另存新檔";
constexpr const char* kNoDialog = "未出现保存对话框";
constexpr const char* kNotTaken = "保存对话框未接受保存路径";
constexpr const char* kForeignName = "保存对话框显示的不是此文件";

void CloseIfThere(core::Runtime& rt, Hwnd dialog) {
  if (dialog != 0 && rt.os.windows().isWindow(dialog)) CloseDialog(rt, dialog);
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\:");
  if (slash == std::string::npos) return {};
  if (path[slash] == ':' || (slash > 0 && path[slash - 1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

SaveDialogs::SaveDialogs(core::Runtime& rt, const core::TGlobalConfig& GCF, store::RecordStore& db)
    : rt_(rt), GCF_(GCF), db_(db) {}

std::uint32_t SaveDialogs::elapsedSince(std::uint32_t start) {
  return ticksBetween(start, rt_.os.clock().tickCount());
}

// Every dialog of that title is looked at: another window's dialog of the
// same title (another chat's, or one QQ opened under a window of its own)
// may come first and must not hide this one's.
Hwnd SaveDialogs::findOwnedDialog(const std::string& title, Hwnd owner) {
  IWindows& w = rt_.os.windows();
  for (Hwnd h = w.findWindowEx(0, 0, std::string(kDialogClass), title); h != 0;
       h = w.findWindowEx(0, h, std::string(kDialogClass), title)) {
    if (w.getParent(h) == owner) return h;
  }
  return 0;
}

Hwnd SaveDialogs::findSaveAsDialog(Hwnd owner) {
  const Hwnd dialog = findOwnedDialog(kSaveAsTitle, owner);
  return dialog != 0 ? dialog : findOwnedDialog(kSaveAsTitleTraditional, owner);
}

void SaveDialogs::enumerate(Hwnd dialog, core::TSaveFile& TSv, bool allOffers) {
  rt_.os.windows().enumChildWindows(dialog, [&](Hwnd control) {
    return allOffers ? EnumAllFolderDialogChild(rt_, control, TSv) : EnumSaveDialogChild(rt_, control, TSv);
  });
}

// A dialog that came late for another offer proposes that offer's name. The
// box of the folder the dialog looks in shows a bare name too, so the
// dialog is this offer's as soon as any box shows its name.
bool SaveDialogs::showsAnotherOffer(Hwnd dialog, const core::TSaveFile& TSv) {
  bool ours = false;
  bool other = false;
  rt_.os.windows().enumChildWindows(dialog, [&](Hwnd control) {
    const std::string cls = rt_.os.windows().className(control, 259);
    const NameProposal p = ProposalOf(cls, ControlText(rt_, control), TSv);
    ours = ours || p == NameProposal::Ours;
    other = other || p == NameProposal::Other;
    return !ours;
  });
  return other && !ours;
}

void SaveDialogs::buildTarget(core::TSaveFile& TSv, bool isFile) {
  IClock& clock = rt_.os.clock();
  TSv.isFile = isFile;
  TSv.SavePath = core::ExpandTemplate(clock, TSv.SavePath, TSv);
  CheckTargetFolder(TSv.SavePath);
  // QQ names a folder it receives after the offer and takes no other name:
  // a name that Windows reads as a path or a device cannot land safely.
  if (!isFile && core::SafePathElement(NameInChosenFolder(TSv)) != NameInChosenFolder(TSv))
    throw UnusableTarget("文件夹名称不能用作目录名:" + NameInChosenFolder(TSv));
  // QQ names a folder it receives after the offer, whatever the file-name
  // rule says: the collision test looks where QQ is going to write.
  const std::string name = isFile ? core::ExpandTemplate(clock, GCF_.SaveFile, TSv) : NameInChosenFolder(TSv);
  // Two offers of one name into one folder must not share a target while
  // the first transfer has not written its file yet.
  TSv.SaveFile = core::UniqueTarget(rt_.os.files(), TSv.SavePath, name, isFile,
                                    [this](const std::string& file) { return db_.TargetInTransfer(file); });
  if (isFile)
    CheckTargetMade(rt_.os.files(), TSv.SavePath, TSv.SaveFile, target_limits::kMaxPathUnits);
  else
    CheckTargetMade(rt_.os.files(), TSv.SaveFile, TSv.SaveFile + NameInChosenFolder(TSv),
                    target_limits::kMaxFolderUnits);
}

// A dialog found for an offer that is not the offer's is closed unfilled
// and forgotten.
void SaveDialogs::dropIfNotMeant(Hwnd& dialog, bool folderDialog, const core::TSaveFile& TSv,
                                 const ClickFacts& facts) {
  if (dialog == 0 || !facts.meant || facts.meant(folderDialog)) return;
  AddLog(rt_, "  SaveFile:" + TSv.RevFile + "||另一文件的对话框", 1);
  CloseIfThere(rt_, dialog);
  dialog = 0;
  noteSeen(DialogSeen::What::Refused);
}

void SaveDialogs::noteSeen(DialogSeen::What what, std::string why) {
  // One dialog of the attempt that took its target makes the attempt good.
  if (seen_.what == DialogSeen::What::Taken) return;
  seen_.what = what;
  seen_.why = std::move(why);
}

std::vector<Hwnd> SaveDialogs::foreignDialogs(Hwnd chat) {
  IWindows& w = rt_.os.windows();
  const ProcessId qq = w.windowProcessId(chat);
  std::vector<Hwnd> found;
  for (const char* title : {kFolderTitle, kSaveAsTitle, kSaveAsTitleTraditional}) {
    for (Hwnd h = w.findWindowEx(0, 0, std::string(kDialogClass), std::string(title)); h != 0;
         h = w.findWindowEx(0, h, std::string(kDialogClass), std::string(title))) {
      if (w.getParent(h) != chat && w.windowProcessId(h) == qq) found.push_back(h);
    }
  }
  return found;
}

// QQ may open an offer's dialog under another of its windows: it never
// counts as the offer's, and is closed rather than left on the desktop.
// A dialog that another chat window awaits came late for a click of that
// chat (while this offer waited for its own) and is left to that chat's
// next scan, which fills it for its offer.
bool SaveDialogs::closeNewForeignDialogs(Hwnd chat, const std::vector<Hwnd>& before,
                                         const ClickFacts& facts) {
  IWindows& w = rt_.os.windows();
  bool closed = false;
  for (Hwnd h : foreignDialogs(chat)) {
    if (std::find(before.begin(), before.end(), h) != before.end()) continue;
    if (facts.awaitingChats.count(w.getParent(h)) != 0) {
      AddLog(rt_, "  SaveFile:KeepDialog " + std::to_string(h), 1);
      continue;
    }
    AddLog(rt_, "  SaveFile:CloseDialog " + std::to_string(h), 1);
    CloseIfThere(rt_, h);
    closed = true;
  }
  return closed;
}

bool SaveDialogs::dialogOpenFor(Hwnd chat) {
  return findOwnedDialog(kFolderTitle, chat) != 0 || findSaveAsDialog(chat) != 0;
}

void SaveDialogs::closeDialogsOf(Hwnd chat) {
  for (Hwnd dialog : {findOwnedDialog(kFolderTitle, chat), findSaveAsDialog(chat)}) {
    if (dialog == 0) continue;
    AddLog(rt_, "  SaveFile:CloseDialog " + std::to_string(dialog), 1);
    CloseIfThere(rt_, dialog);
  }
}

DialogSeen SaveDialogs::SaveFilePro(core::TSaveFile& TSv, const ClickFacts& facts) {
  IWindows& w = rt_.os.windows();
  const Hwnd before = w.foregroundWindow();
  const std::vector<Hwnd> foreignBefore = foreignDialogs(TSv.txHwd);
  seen_ = {DialogSeen::What::NoDialog, 0, kNoDialog};
  Hwnd folder = 0;
  Hwnd saveAs = 0;
  const std::uint32_t start = rt_.os.clock().tickCount();
  for (;;) {
    folder = findOwnedDialog(kFolderTitle, TSv.txHwd);
    saveAs = findSaveAsDialog(TSv.txHwd);
    if (folder != 0 || saveAs != 0 || elapsedSince(start) > kFindLimit) break;
    Delay(rt_, kLookAgain);
  }
  AddLog(rt_, "  BrwHwd:" + std::to_string(folder) + "  lcwHwd:" + std::to_string(saveAs), 1);
  if (folder == 0 && saveAs == 0) {
    // QQ answered the click, under another of its windows: the chat is
    // not holding a dialog back.
    if (closeNewForeignDialogs(TSv.txHwd, foreignBefore, facts))
      noteSeen(DialogSeen::What::OtherOwner, kNoDialog);
  } else {
    noteSeen(DialogSeen::What::NotTaken, kNotTaken);
  }
  // A refused dialog counts as none: nothing is filled, and 0 comes back
  // when neither is left.
  dropIfNotMeant(folder, true, TSv, facts);
  dropIfNotMeant(saveAs, false, TSv, facts);
  try {
    if (folder != 0) SaveFolder(TSv, folder);
    if (saveAs != 0) SaveAsFile(TSv, saveAs);
  } catch (const UnusableTarget& e) {
    // The dialog was closed unfilled; the scan counts the attempt.
    AddLog(rt_, "  SaveFile:" + TSv.RevFile + "||" + e.what(), 1);
    noteSeen(DialogSeen::What::UnusableTarget, e.what());
  } catch (const store::StoreError&) {
    CloseIfThere(rt_, folder);
    CloseIfThere(rt_, saveAs);
    throw;
  } catch (const std::exception& e) {
    // Anything else on the way (a name no path can hold, a call that
    // failed) ends the attempt; it counts against the offer like a dialog
    // that did not take its path, so that its bound holds.
    AddLog(rt_, "  SaveFile:" + TSv.RevFile + "||" + e.what(), 1);
    noteSeen(DialogSeen::What::Failed, std::string(kNotTaken) + ":" + e.what());
  }
  CloseIfThere(rt_, folder);
  CloseIfThere(rt_, saveAs);
  if (!w.isIconic(TSv.txHwd) && before != TSv.txHwd && w.isWindow(before)) w.setForegroundWindow(before);
  seen_.found = folder + saveAs;
  return seen_;
}

int SaveDialogs::SaveAsFile(core::TSaveFile TSv, Hwnd svHwd) {
  IWindows& w = rt_.os.windows();
  AddLog(rt_, "  SaveFile.另存为" + std::to_string(svHwd), 1);
  if (!w.isWindow(svHwd)) return 0;
  int result = 0;
  try {
    if (showsAnotherOffer(svHwd, TSv)) {
      AddLog(rt_, "  SaveFile.另存为:" + TSv.RevFile + "||另一文件的对话框", 1);
      CloseIfThere(rt_, svHwd);
      noteSeen(DialogSeen::What::ForeignName, kForeignName);
      return 0;
    }
    buildTarget(TSv, true);
    if (!core::Trim(TSv.SaveFile).empty()) noteTarget(TSv.ID, TSv.SaveFile);
    if (w.isWindow(svHwd)) w.makeNotTopmost(svHwd, true);
    TSv.SaveHandle = 0;
    TSv.EditHandle = 0;
    const std::uint32_t start = rt_.os.clock().tickCount();
    while (w.isWindow(svHwd)) {
      Delay(rt_, kFillAgain);
      enumerate(svHwd, TSv, false);
      if (elapsedSince(start) > kFillLimit) break;
      if (w.isWindow(svHwd)) w.makeNotTopmost(svHwd, false);
    }
    if (!w.isWindow(svHwd)) {
      result = 1;
      // Recorded only when the path went in and was confirmed: a dialog
      // that someone else closed took no target.
      if (TSv.EditHandle != 0 && TSv.SaveHandle != 0 && !core::Trim(TSv.SaveFile).empty()) {
        recordTarget([&] { db_.MarkSaving(TSv.ID, FolderOf(TSv.SaveFile), TSv.SaveFile); });
        noteSeen(DialogSeen::What::Taken);
      } else {
        AddLog(rt_, "  SaveFile.另存为:" + TSv.RevFile + "||对话框未经确认即已关闭", 1);
      }
    }
  } catch (const std::exception&) {
    CloseIfThere(rt_, svHwd);
    throw;
  }
  CloseIfThere(rt_, svHwd);
  return result;
}

int SaveDialogs::SaveFolder(core::TSaveFile TSv, Hwnd svHwd) {
  IWindows& w = rt_.os.windows();
  AddLog(rt_, "  TSaveFileThread.浏览文件夹" + std::to_string(svHwd), 1);
  if (!w.isWindow(svHwd)) return 0;
  try {
    TSv.SaveHandle = 0;
    TSv.EditHandle = 0;
    buildTarget(TSv, false);
    if (!core::Trim(TSv.SaveFile).empty()) noteTarget(TSv.ID, TSv.SaveFile + NameInChosenFolder(TSv));
    const std::uint32_t start = rt_.os.clock().tickCount();
    while (w.isWindow(svHwd)) {
      enumerate(svHwd, TSv, false);
      if (elapsedSince(start) > kFillLimit) break;
      Delay(rt_, kFillAgain);
    }
    // Recorded only when the path box got the target.
    if (!w.isWindow(svHwd) && TSv.EditHandle != 0 && TSv.SaveHandle != 0 &&
        !core::Trim(TSv.SaveFile).empty()) {
      recordTarget(
          [&] { db_.MarkSaving(TSv.ID, FolderOf(TSv.SaveFile), TSv.SaveFile + NameInChosenFolder(TSv)); });
      noteSeen(DialogSeen::What::Taken);
    }
  } catch (const std::exception&) {
    CloseIfThere(rt_, svHwd);
    throw;
  }
  CloseIfThere(rt_, svHwd);
  return 0;
}

int SaveDialogs::SaveAllFolder(std::vector<core::TSaveFile>& svFile,
                               const std::function<std::size_t()>& listedNow) {
  if (svFile.empty()) return 0;
  IWindows& w = rt_.os.windows();
  core::TSaveFile& first = svFile.front();
  const Hwnd chat = first.txHwd;
  const Hwnd before = w.foregroundWindow();
  if (w.isIconic(chat)) {
    core::BringWindowFront(rt_, chat);
    Delay(rt_, kAfterRestore);
  }
  const Rect r = w.windowRect(chat);
  PostClickAt(rt_, chat, r.width() - 140, r.height() - 20);
  first.SaveHandle = 0;
  first.EditHandle = 0;

  Hwnd dialog = 0;
  std::uint32_t start = rt_.os.clock().tickCount();
  do {
    if (elapsedSince(start) > kFindAllLimit) return 0;
    Delay(rt_, kLookAgainAll);
    dialog = findOwnedDialog(kFolderTitle, chat);
  } while (dialog == 0);
  if (!w.isWindow(dialog)) return 0;
  if (listsMoreOffers(svFile, listedNow)) {
    CloseIfThere(rt_, dialog);
    return 1;
  }

  try {
    first.SavePath = core::ExpandTemplate(rt_.os.clock(), first.SavePath, first);
    first.SaveFile = first.SavePath;
    for (const core::TSaveFile& offer : svFile)
      if (!offer.resumed()) noteTarget(offer.ID, first.SavePath + NameInChosenFolder(offer));
    start = rt_.os.clock().tickCount();
    while (w.isWindow(dialog)) {
      enumerate(dialog, first, true);
      if (elapsedSince(start) > kFillLimit) {
        CloseIfThere(rt_, dialog);
        return 1;
      }
      Delay(rt_, kFillAgain);
    }
    if (first.EditHandle != 0 && first.SaveHandle != 0) markAllSaving(svFile);
  } catch (const std::exception&) {
    CloseIfThere(rt_, dialog);
    throw;
  }
  CloseIfThere(rt_, dialog);
  if (w.isWindow(before)) w.setForegroundWindow(before);
  return 1;
}

bool SaveDialogs::listsMoreOffers(const std::vector<core::TSaveFile>& svFile,
                                  const std::function<std::size_t()>& listedNow) {
  return listedNow && listedNow() > svFile.size();
}

bool SaveDialogs::FitInOneFolder(const std::vector<core::TSaveFile>& svFile) {
  if (svFile.empty()) return true;
  core::TSaveFile first = svFile.front();
  const std::string folder = core::ExpandTemplate(rt_.os.clock(), first.SavePath, first);
  IFileSystem& files = rt_.os.files();
  // A folder that cannot be made is found out offer by offer.
  try {
    CheckTargetFolder(folder);
  } catch (const UnusableTarget&) {
    return false;
  }
  std::string bare = folder;
  while (bare.size() > 3 && bare.back() == '\\') bare.pop_back();
  if (!files.directoryExists(bare) && !files.forceDirectories(bare)) return false;
  std::set<std::string> paths;
  for (const core::TSaveFile& offer : svFile) {
    if (offer.resumed()) continue;
    const std::string path = folder + NameInChosenFolder(offer);
    if (core::Utf8ToUtf16(path).size() > target_limits::kMaxPathUnits) return false;
    if (!paths.insert(core::LowerAscii(path)).second) return false;
    if (files.fileExists(path) || files.directoryExists(path) || db_.TargetInTransfer(path)) return false;
  }
  return true;
}

void SaveDialogs::markAllSaving(std::vector<core::TSaveFile>& svFile) {
  const std::string folder = svFile.front().SavePath;
  std::vector<store::SavingUpdate> batch;
  for (core::TSaveFile& offer : svFile) {
    if (offer.resumed()) {
      batch.push_back({offer.ID, true, {}, {}});
      continue;
    }
    offer.SavePath = folder;
    offer.SaveFile = folder + NameInChosenFolder(offer);
    batch.push_back({offer.ID, false, FolderOf(offer.SaveFile), offer.SaveFile});
  }
  if (!batch.empty()) recordTarget([&] { db_.MarkSavingBatch(batch); });
}

void SaveDialogs::noteTarget(std::int32_t id, const std::string& file) {
  try {
    db_.NoteTarget(id, FolderOf(file), file);
  } catch (const store::StoreError& e) {
    AddLog(rt_, std::string("  SaveFile:DB Error:") + e.what(), 1);
  }
}

// QQ writes the file once its dialog took the path: the row must learn the
// target even when another program holds the database for longer than one
// statement waits, or the file would arrive without its record.
void SaveDialogs::recordTarget(const std::function<void()>& write) {
  const std::uint32_t start = rt_.os.clock().tickCount();
  for (;;) {
    try {
      write();
      return;
    } catch (const store::StoreError& e) {
      if (!e.held() || elapsedSince(start) > kRecordLimit) throw;
      AddLog(rt_, std::string("  SaveFile:DB Error:") + e.what(), 1);
      Delay(rt_, kRecordAgain);
    }
  }
}

}  // namespace fetchora::engine
