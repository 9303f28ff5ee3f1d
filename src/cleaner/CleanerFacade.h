#pragma once
// The windows' only way to the cleaner: one process-wide TRegCleaner,
// created on first use and reused for every clean.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleaner/CleanTypes.h"
#include "cleaner/RegCleaner.h"
#include "shell/Messenger.h"

namespace hw {

// Sets the cleaner's window, error-log folder, backup folder (a trailing
// backslash is added), backup flag, threading and entries (the pointers are
// copied; the caller keeps the entries alive until the clean has ended).
// False, changing nothing, while a clean runs.
bool SetupCleaner(WindowHandle parWin, std::wstring_view appPath, std::wstring_view backupPath, bool createData,
                  bool threaded, const std::vector<const TResultData*>& entries);
// Starts a clean unless the scanner or the cleaner is busy; true when it started.
bool RunCleaner();
// The scanner is busy or paused, or a clean runs.
bool IsEngineBusy();
bool IsCleanerBusy();
std::int32_t GetCleanProgress();
std::wstring GetCleanBackupFile();
// Why the last clean's backup failed and nothing was removed; empty when it did not fail.
std::wstring GetCleanBackupError();
// The backup's full file name, or empty when the last clean made none.
std::wstring GetCleanBackupPath();
TCleanKeyInfo GetCleanInfo();
void GetCleanFailures(std::vector<std::wstring>& list);
// Blocks until a threaded clean has ended (console front end).
void WaitForCleaner();
// The one cleaner, or nullptr before the first SetupCleaner.
TRegCleaner* Cleaner();
void FreeCleaner();   // at exit

}  // namespace hw
