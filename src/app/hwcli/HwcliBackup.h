#pragma once
// The console front end's backup commands: "backup FILE.rbk" (a full
// registry backup), "restore FILE.rbk" (its restore; registration files go
// the cleaner's way) and "backups [--json] [--backup-dir DIR]" (what the
// restore centre lists: registration-file and full backups, restore points).
// Thread use: hwcli's main thread.
#include <ostream>
#include <string>
#include <vector>

#include "backup/RestoreCentre.h"

namespace hw::cli {

struct TCliRequest;

// Parses "backup FILE", "backups [--json] [--backup-dir DIR]"; false with
// `error` on a usage error.
bool ParseBackupCommand(const std::vector<std::wstring>& args, TCliRequest& request, std::wstring& error);
bool IsFullBackupFile(std::wstring_view file);

// Exit codes: 0 done, 1 failed or refused (nothing imported).
int RunFullBackup(const std::wstring& file, std::ostream& out, std::ostream& progress);
int RunFullRestore(const std::wstring& file, std::ostream& out, std::ostream& progress);

// Every backup, newest first: files from the folder (and its "Backup\"),
// then the restore points when System Restore is there.
std::vector<TRestoreData> CollectBackups(const std::wstring& folder);
void WriteBackupsText(const std::vector<TRestoreData>& rows, std::ostream& out);
void WriteBackupsJson(const std::vector<TRestoreData>& rows, std::ostream& out);
int RunBackups(const TCliRequest& request, std::ostream& out);

}  // namespace hw::cli
