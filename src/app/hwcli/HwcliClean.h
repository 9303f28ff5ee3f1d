#pragma once
// The console front end's commands beyond a plain scan: "scan --report",
// "clean" (scan, then clean through the cleaner facade, always with a
// backup) and "restore" (import a backup with the registry editor).
#include <ostream>
#include <string>
#include <vector>

#include "app/hwcli/HwcliCore.h"
#include "cleaner/CleanTypes.h"
#include "shell/Config.h"

namespace hw::cli {

enum class TCliCommand { Scan, Clean, Restore, Backup, Backups, Version };

struct TCliRequest {
  TCliCommand command = TCliCommand::Scan;
  TCliOptions scan;            // scan options (also for clean)
  bool all = false;            // clean every entry, not only the safe ones
  std::wstring reportFile;     // scan --report FILE
  std::wstring restoreFile;    // restore FILE, backup FILE
  std::wstring dataDir;        // error-log folder; empty: the settings' data folder
  std::wstring backupDir;      // backup folder; empty: the settings' backup folder
  bool noConfig = false;       // --no-config: no settings read or written, default folders
};

// Exit codes beyond 0 (done) and 2 (usage).
inline constexpr int kExitFailures = 1;     // some entries could not be removed, or a restore failed
inline constexpr int kExitNoBackup = 3;     // the backup failed: nothing was removed

bool ParseCommand(const std::vector<std::wstring>& args, TCliRequest& request, std::wstring& error);
std::wstring CommandUsage();

// The default folders: "<application data>\Hivewarden\" and its "Backup\".
std::wstring DefaultDataFolder();
std::wstring DefaultBackupFolder();

// scan --report: the report of the categories scanned, in table order.
bool WriteReport(const TCliResult& result, const std::wstring& file, std::wstring& error);

struct TCliCleanResult {
  TCliResult scan;
  bool started = false;
  std::wstring backupPath;     // full name of the backup written
  std::wstring backupError;    // why nothing was removed
  TCleanKeyInfo info;
  std::vector<std::wstring> failures;
  bool settingsSaved = false;  // the clean was recorded in the settings file
};

// The user's settings as the program reads them: exclusions and profiles
// for the scan, the data and backup folders for the clean (where the
// request names none).
void ApplySettings(const TConfig& config, TCliRequest& request);

// Scans, then cleans with a backup. With `config`, a clean that removed
// entries is recorded there as the program records it (time, total,
// "RestoreData" count under the backup's name) and the settings are saved;
// `now` is the time recorded.
TCliCleanResult RunClean(const TCliRequest& request, std::ostream& progress, TConfig* config = nullptr,
                         TDateTime now = 0);
// Prints the backup, the four counters and the failures; returns the exit code.
int WriteCleanText(const TCliCleanResult& result, std::ostream& out);
// Imports a backup and checks the registry afterwards; returns the exit code.
int RunRestore(const std::wstring& file, std::ostream& out);
// "version": the version the program reports, its file version, and the
// uninstall entry it would refresh (name and version, or "none").
int WriteVersion(std::ostream& out);

}  // namespace hw::cli
