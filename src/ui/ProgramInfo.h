#pragma once
// What the windows take from the running program: its folder and version
// (for the configuration) and the program's icon. Window thread.
#include <windows.h>

#include "shell/ConfigFolders.h"

namespace hw::ui {

// Program folder and the executable's file version (11.0.0.0 when the
// program carries no version record).
TConfigEnvironment ProgramEnvironment();
// The program's icon at a size (the application icon when the resource is missing).
HICON ProgramIcon(int size);

}  // namespace hw::ui
