#pragma once
// Shows a message the backup windows' presenters ask for, with the
// program's message dialog (or the plain box, or the error hint), and
// answers whether a question was answered Yes. Window thread only.
#include <windows.h>

#include "backup/BackupDialogs.h"

namespace hw {

bool ShowBackupDialog(HWND owner, const TDialogRequest& dialog);

}  // namespace hw
