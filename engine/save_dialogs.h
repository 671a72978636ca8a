// Has QQ save the offers of a chat window through its own dialogs: after an
// offer's "另存为" action was clicked, the Save-as or folder dialog that QQ
// opens is found, the target path built from the naming templates is typed
// in and confirmed, the dialog is made sure to be gone, and the target is
// recorded. Five or more offers go through one folder dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "engine/save_attempt.h"
#include "platform/types.h"
#include "store/record_store.h"

namespace fetchora::engine {

// Every wait and limit of the dialog steps, in milliseconds.
namespace dialog_timing {
constexpr std::int32_t kLookAgain = 300;       // between looks for an offer's dialog
constexpr std::int32_t kLookAgainAll = 200;    // between looks for the all-offers dialog
constexpr std::int32_t kFillAgain = 200;       // between enumerations while filling
constexpr std::int32_t kAfterRestore = 800;    // after restoring a minimised chat window
constexpr std::uint32_t kFindLimit = 3000;     // an offer's dialog must open within this
constexpr std::uint32_t kFindAllLimit = 2000;  // the all-offers dialog must open within this
constexpr std::uint32_t kFillLimit = 3000;     // a dialog must close within this once found
constexpr std::int32_t kRecordAgain = 1000;    // between tries to record a target the database refused
constexpr std::uint32_t kRecordLimit = 60000;  // a held database is waited for this long
}  // namespace dialog_timing

// The folder part of a path, without a trailing backslash ("D:\a\b.txt" ->
// "D:\a"); a drive root keeps its backslash.
std::string FolderOf(const std::string& path);

class SaveDialogs {
 public:
  SaveDialogs(core::Runtime& rt, const core::TGlobalConfig& GCF, store::RecordStore& db);

  // One offer whose action was just clicked: what its chat window's dialogs
  // showed; `found` is non-zero (the sum of the dialog handles) when a
  // dialog of the chat opened in time, 0 when none did.
  DialogSeen SaveFilePro(core::TSaveFile& TSv, const ClickFacts& facts = {});
  // Fills a Save-as dialog for a copy of the offer; 1 when the dialog closed.
  int SaveAsFile(core::TSaveFile TSv, platform::Hwnd svHwd);
  // Fills a folder dialog for a copy of a folder offer.
  int SaveFolder(core::TSaveFile TSv, platform::Hwnd svHwd);
  // All offers of one chat window through one folder dialog; the shared
  // folder stays in the first offer. QQ's all-offers folder dialog saves
  // every offer listed when it is confirmed: `listedNow` counts the offers
  // the chat lists then, and when it lists more than `svFile` holds (one
  // came after the scan) the dialog is left unconfirmed and the next scan
  // records them all first. 1 when the dialog came, 0 when not.
  int SaveAllFolder(std::vector<core::TSaveFile>& svFile, const std::function<std::size_t()>& listedNow = {});
  // True when every offer to be saved (not a resumed one) lands on a path of
  // its own in the all-offers folder: nothing there yet, no open row's
  // target, no other offer of the list with the same name.
  bool FitInOneFolder(const std::vector<core::TSaveFile>& svFile);
  // True when a Save-as or folder dialog owned by `chat` is open.
  bool dialogOpenFor(platform::Hwnd chat);
  void closeDialogsOf(platform::Hwnd chat);

 private:
  void dropIfNotMeant(platform::Hwnd& dialog, bool folderDialog, const core::TSaveFile& TSv,
                      const ClickFacts& facts);
  void recordTarget(const std::function<void()>& write);
  // Notes the target on the recorded row before the dialog is filled;
  // a database that cannot take it now does not stop the save.
  void noteTarget(std::int32_t id, const std::string& file);
  // A "#32770" dialog of this title owned by `owner`, or 0.
  platform::Hwnd findOwnedDialog(const std::string& title, platform::Hwnd owner);
  platform::Hwnd findSaveAsDialog(platform::Hwnd owner);
  // Save dialogs of the chat window's process that another window owns.
  std::vector<platform::Hwnd> foreignDialogs(platform::Hwnd chat);
  // True when one was closed.
  bool closeNewForeignDialogs(platform::Hwnd chat, const std::vector<platform::Hwnd>& before,
                              const ClickFacts& facts);
  void noteSeen(DialogSeen::What what, std::string why = {});
  void enumerate(platform::Hwnd dialog, core::TSaveFile& TSv, bool allOffers);
  // A Save-as dialog that proposes another offer's name (it came late for
  // an earlier click) is not this offer's.
  bool showsAnotherOffer(platform::Hwnd dialog, const core::TSaveFile& TSv);
  // Sets SavePath and SaveFile of the copy to the expanded target.
  void buildTarget(core::TSaveFile& TSv, bool isFile);
  void markAllSaving(std::vector<core::TSaveFile>& svFile);
  bool listsMoreOffers(const std::vector<core::TSaveFile>& svFile,
                       const std::function<std::size_t()>& listedNow);
  std::uint32_t elapsedSince(std::uint32_t start);

  core::Runtime& rt_;
  const core::TGlobalConfig& GCF_;
  store::RecordStore& db_;
  // What the SaveFilePro in hand has seen so far.
  DialogSeen seen_;
};

}  // namespace fetchora::engine
