#pragma once
// The main window's rules that do not need a window: when to look for a new
// version, which old cleaner backups go at close, which commands wait while
// a scan or clean runs, the installation report and the uninstall entry.
// Window thread only (they read and change the configuration).
#include <cstdint>
#include <string>
#include <string_view>

#include "cleaner/CleanRecord.h"
#include "shell/Config.h"

namespace hw {

// A new version is looked for at the first show when the configured
// interval has passed since the last check: 1, 7 or 30 days, never for ckNEVER.
bool UpdateCheckDue(TCheckMode mode, TDateTime lastCheck, TDateTime now);

// A cleaner backup of this age (in days) goes at close: more than 7 days for
// dbWeekly, more than 30 for dbMonthly, never for dbNever.
bool BackupExpired(TDelBackupMode mode, double ageDays);

// Deletes the expired "*.reg" files of the backup folder (read-only
// attribute cleared first) and their problem counts. `nowFileTime` is the
// current time in FILETIME ticks, the unit of the file listing. Answers the
// number of files deleted.
int ClearOldBackups(TConfig& config, std::uint64_t nowFileTime);
std::uint64_t NowFileTime();

// Commands that must wait while a page scans or cleans.
enum class TMainCommand { Theme, Language, Backup, Restore, Settings, Help, Home, Forum, Contact,
                          Portable, CheckNew, About, Messages };
bool AllowedWhileBusy(TMainCommand command);

// The installation report runs when the recorded setup version differs
// from the running one; `isNew` when this is a first run or no setup
// version was recorded. Records the running version when it answers true.
bool TakeInstallReport(TConfig& config, bool firstRun, bool& isNew);

// "11.33" for 11.3.3.x: major "." minor and build run together.
std::wstring UninstallVersionText(const TFixedFileVersion& v);
std::wstring UninstallKeyPath(bool fileRedirection);
// Writes "DisplayName" and "DisplayVersion" into the uninstall entry when it
// exists; a missing key is not created and failures are ignored. Answers
// whether both values were written.
bool UpdateUninstallInfo(const TFixedFileVersion& v, bool fileRedirection);

// The argument after the program path is "up" (any case): the program was
// started by its updater.
bool IsAfterUpdate(const std::vector<std::wstring>& args);

// Addresses the main window opens; each override of the installer's values
// wins where one exists.
enum class TMainAddress { Help, Forum, Home, Contact, Translate, ReleaseNotes };
std::wstring MainAddress(TMainAddress which);
// The release-notes address stored after an update check ("verinfo" of "Update").
std::wstring ReleaseNotesAddress(const TConfig& config);

// The messages button's address of a news item: the item's address and
// "?d=" with the window's scale factor (1, 1.25, 1.5 ...).
std::wstring NewsAddress(std::wstring_view url, int dpi);

}  // namespace hw
