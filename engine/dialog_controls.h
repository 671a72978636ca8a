// The per-control steps that fill QQ's Save-as and folder dialogs: the path
// box gets the target, the confirming button gets Enter.
#pragma once

#include <string>

#include "core/runtime.h"
#include "core/shared_records.h"
#include "platform/types.h"

namespace fetchora::engine {

// A control's text: its window text, or what WM_GETTEXT gives when that is
// empty; at most 256 UTF-16 code units.
std::string ControlText(core::Runtime& rt, platform::Hwnd control);

// True when a Save-as or folder dialog's combo box or edit control showing
// `text` takes the path of `offer`: its text without extension is part of
// the offered name, the offered name has no extension, or the dialog is a
// folder dialog.
bool IsPathBox(const std::string& text, const core::TSaveFile& offer);

// What a Save-as dialog's combo box or edit control shows: no bare name (a
// folder path, a filter description, nothing, another class), the offer's
// name (or, with extensions hidden, the name without its extension), or
// another bare name (the name of another offer, or the folder the dialog
// looks in).
enum class NameProposal { None, Ours, Other };
NameProposal ProposalOf(const std::string& className, const std::string& text, const core::TSaveFile& offer);

// One descendant window of a Save-as or folder dialog. `TSv` carries the
// target (SaveFile) and the handles found so far (EditHandle, SaveHandle).
// False stops the enumeration: Enter went to the button.
bool EnumSaveDialogChild(core::Runtime& rt, platform::Hwnd control, core::TSaveFile& TSv);

// The same for the folder dialog that saves all offers at once: every path
// box gets the shared folder (TSv.SavePath).
bool EnumAllFolderDialogChild(core::Runtime& rt, platform::Hwnd control, core::TSaveFile& TSv);

}  // namespace fetchora::engine
