/*
 * Makes, restores and lists backups for the console. ParseBackupCommand fills the request;
 * RunFullBackup and RunFullRestore hand the work to the backup module with callbacks that show
 * progress and pass on a stop request; RunBackups collects the rows and prints them as text or
 * JSON. Results go to `out` and progress to its own stream, so the two can be redirected apart.
 */
#include "app/hwcli/HwcliBackup.h"

#include <filesystem>

#include "app/hwcli/HwcliClean.h"
#include "backup/FullBackup.h"
#include "backup/SysRestore.h"
#include "shell/Codec.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Json.h"
#include "shell/Folders.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

std::string Utf8(std::wstring_view s) { return ToUtf8(s); }

// Both listings use these words, so changing one also changes the "kind" that readers of the JSON
// see.
const char* KindName(TBackupType t) {
  switch (t) {
    case bkAuto: return "registration";
    case bkManual: return "full";
    default: return "restorepoint";
  }
}

// The callbacks hold `progress` by reference, so the stream must outlive the returned events. Both
// callers pass the events straight into the call that uses them.
TFullBackupEvents ProgressEvents(std::ostream& progress) {
  TFullBackupEvents ev;
  ev.status = [&progress](const std::wstring& primary, const std::wstring& secondary) {
    // The line break comes first because a percentage leaves its line open.
    progress << "\n" << Utf8(primary.empty() ? secondary : primary) << std::flush;
  };
  // The carriage return makes each percentage overwrite the last one on the same line.
  ev.progress = [&progress](int percent) { progress << "\r" << percent << "% " << std::flush; };
  // Ctrl+C: the export runs to its end, then nothing more is written or imported.
  ev.terminated = [] { return StopRequested(); };
  return ev;
}

}  // namespace

bool IsFullBackupFile(std::wstring_view file) { return IEndsWith(file, kFullBackupExtension); }

// Reads args[0] unchecked, so the list must not be empty. A first word other than "backup" is
// taken as "backups"; ParseCommand calls this for those two words.
bool ParseBackupCommand(const std::vector<std::wstring>& args, TCliRequest& r, std::wstring& error) {
  if (args[0] == L"backup") {
    if (args.size() != 2 || args[1].starts_with(L"--") || !IsFullBackupFile(args[1]))
      return error = L"backup needs one file name ending in .rbk", false;
    r.command = TCliCommand::Backup;
    r.restoreFile = args[1];
    return true;
  }
  r.command = TCliCommand::Backups;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == L"--json") {
      r.scan.json = true;
    } else if (args[i] == L"--backup-dir" && i + 1 < args.size()) {
      r.backupDir = args[++i];
    } else {
      return error = L"unknown option for backups: " + args[i], false;
    }
  }
  return true;
}

int RunFullBackup(const std::wstring& file, std::ostream& out, std::ostream& progress) {
  std::wstring dir = ExtractFilePath(file);
  // A bare name such as "full.rbk" has no folder part and goes to the current folder.
  if (dir.empty()) dir = IncludeTrailingBackslash(std::filesystem::current_path().wstring());
  const TFullBackupResult r = MakeFullBackup(dir, ExtractFileName(file), ProgressEvents(progress));
  progress << "\n";
  // Tested before `ok`, so a stopped run gets its own message and is not reported as a failure.
  if (r.cancelled) {
    out << "Backup stopped: no archive was written\n";
    return kExitFailures;
  }
  if (!r.ok) {
    out << "Backup failed: " << Utf8(r.error) << "\n";
    return kExitFailures;
  }
  out << "Full backup: " << Utf8(r.archive) << " (" << r.exportBytes << " bytes exported)\n";
  return 0;
}

int RunFullRestore(const std::wstring& file, std::ostream& out, std::ostream& progress) {
  const TFullBackupResult r = RestoreFullBackup(file, ProgressEvents(progress));
  progress << "\n";
  if (r.cancelled) {
    out << "Restore stopped: nothing was imported\n";
    return kExitFailures;
  }
  if (!r.ok) {
    out << "Restore refused, nothing was imported: " << Utf8(r.error) << "\n";
    return kExitFailures;
  }
  out << "Restored the registry from " << Utf8(file) << " (" << r.exportBytes << " bytes imported)\n";
  return 0;
}

std::vector<TRestoreData> CollectBackups(const std::wstring& folder) {
  std::vector<TRestoreData> rows = ListFileBackups(folder, Config().MemCfgFile);
  if (IsSysRestoreSupported()) {
    std::vector<TRestorePointInfo> points;
    ListSysRestorePoints(points);
    for (TRestoreData& p : RestorePointRows(points)) rows.push_back(std::move(p));
    // The restore points were appended behind the files, so the merged list has to be sorted again
    // to stay newest first.
    SortNewestFirst(rows);
  }
  return rows;
}

void WriteBackupsText(const std::vector<TRestoreData>& rows, std::ostream& out) {
  for (const TRestoreData& r : rows) {
    out << Utf8(DateTimeToText(r.CreateTime)) << "  " << KindName(r.BackupType) << "  ";
    if (r.BackupType == bkSys) out << "#" << r.SequenceNumber << " " << Utf8(Trim(r.Dec));
    else out << Utf8(r.FileName);
    if (r.BackupType == bkAuto) out << "  problems: " << r.Problems;
    out << "\n";
  }
  // Printed for an empty list too, as "0 backups".
  out << rows.size() << " backups\n";
}

// The keys of a row depend on its kind: restore points carry "sequence" and "description", the
// others "file", and "problems" appears for registration backups alone. A reader must treat these
// as optional.
void WriteBackupsJson(const std::vector<TRestoreData>& rows, std::ostream& out) {
  Json backups = Json::array();
  for (const TRestoreData& r : rows) {
    Json row = {{"kind", KindName(r.BackupType)}, {"date", JsonValue(DateTimeToText(r.CreateTime))}};
    if (r.BackupType == bkSys) {
      row["sequence"] = r.SequenceNumber;
      row["description"] = JsonValue(Trim(r.Dec));
    } else {
      row["file"] = JsonValue(r.FileName);
    }
    if (r.BackupType == bkAuto) row["problems"] = r.Problems;
    backups.push_back(std::move(row));
  }
  out << JsonDump(Json{{"backups", std::move(backups)}}) << "\n";
}

int RunBackups(const TCliRequest& request, std::ostream& out) {
  // A folder named in the request wins over the default one. An empty list still ends with exit
  // code 0.
  const std::wstring folder = request.backupDir.empty() ? DefaultBackupFolder() : request.backupDir;
  const std::vector<TRestoreData> rows = CollectBackups(folder);
  if (request.scan.json) WriteBackupsJson(rows, out);
  else WriteBackupsText(rows, out);
  return 0;
}

}  // namespace hw::cli
