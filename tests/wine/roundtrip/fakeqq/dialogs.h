// The system dialogs the fake client opens for an offer, owned by the chat
// window: Save as ("另存为") for a file, "浏览文件夹" for a folder or for
// all offers at once. Each returns the chosen path, or nothing when the
// dialog was cancelled or closed. When it is confirmed the dialog waits on
// the journal's hold, so a screenshot can show it filled in. At an armed
// dialog kill point it waits right after it was made, its caption set.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "fakeqq/journal.h"
#include "fakeqq/kill_points.h"

namespace fakeqq {

struct DialogRequest {
  HWND owner = nullptr;
  std::wstring offeredName;  // the Save dialog's file name at first
  std::wstring startFolder;
  std::wstring holdName;  // the journal's name for the hold
  std::wstring chat;      // the script's name for the owner
  KillPoints* kills = nullptr;
};

std::optional<std::wstring> askSaveAs(Journal& journal, const DialogRequest& request);
std::optional<std::wstring> askFolder(Journal& journal, const DialogRequest& request);

}  // namespace fakeqq
