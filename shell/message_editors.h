// The three message editors of the "回复与提醒" tab: the one being edited
// grows over the other two at the top row, its check box turns red and
// bold; leaving it puts it back into its own row.
#pragma once

#include "shell/form.h"

namespace fetchora::shell {

// Editor click (editor: EdtSatrtMsg, EdtEndMsg or EdtFailMsg).
void EdtSatrtMsgEnter(Form& form, Control& editor);
// Editor exit, or a click on the tab (sender: an editor or the tab); with the
// tab the focused control is collapsed when it is a message editor.
void EdtSatrtMsgExit(Form& form, Control& sender);
// Attaches both handlers to the editors and the tab's click.
void AttachMessageEditors(Form& form);

}  // namespace fetchora::shell
