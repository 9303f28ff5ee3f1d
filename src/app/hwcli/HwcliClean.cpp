/*
 * Parses the whole command line and carries out clean, report and restore. ParseCommand picks the
 * command, keeps that command's own options and leaves the remaining words to ParseArgs, or the
 * full list to ParseBackupCommand. ApplySettings fills in folders the request left open, RunClean
 * scans and then drives the cleaner facade, and WriteCleanText turns the outcome into text and an
 * exit code. The cleaner is given pointers into the scan results, which RunClean leaves untouched
 * until WaitForCleaner returns.
 */
#include "app/hwcli/HwcliClean.h"

#include <iostream>

#include "app/hwcli/HwcliBackup.h"
#include "cleaner/CleanRecord.h"
#include "cleaner/CleanerFacade.h"
#include "cleaner/RestoreBackup.h"
#include "cleaner/ScanReport.h"
#include "registry/RegPaths.h"
#include "scanner/ConfigBinding.h"
#include "shell/Codec.h"
#include "shell/ConfigFolders.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

std::string Utf8(std::wstring_view s) { return ToUtf8(s); }

}  // namespace

std::wstring CommandUsage() {
  return Usage() + L" [--report FILE] [--no-config]\n"
         L"       hwcli clean [--all] [--level safe|normal|deep] [--category N|Section ...]"
         L" [--backup-dir DIR] [--data-dir DIR] [--no-config]\n"
         L"       hwcli restore FILE.reg|FILE.rbk\n"
         L"       hwcli backup FILE.rbk\n"
         L"       hwcli backups [--json] [--backup-dir DIR]\n"
         L"       hwcli version\n"
         L"exit codes: 0 done, 1 entries left or restore failed, 2 usage, 3 no backup (nothing removed)";
}

bool ParseCommand(const std::vector<std::wstring>& args, TCliRequest& r, std::wstring& error) {
  r = TCliRequest{};
  // Must come first: the tests below and ParseBackupCommand read args[0].
  if (args.empty()) return error = L"no command given", false;
  if (args[0] == L"backup" || args[0] == L"backups") return ParseBackupCommand(args, r, error);
  if (args[0] == L"version") {
    if (args.size() != 1) return error = L"version takes no options", false;
    r.command = TCliCommand::Version;
    return true;
  }
  if (args[0] == L"restore") {
    if (args.size() != 2 || args[1].starts_with(L"--")) return error = L"restore needs one backup file", false;
    r.command = TCliCommand::Restore;
    r.restoreFile = args[1];
    return true;
  }
  const bool clean = args[0] == L"clean";
  if (!clean && args[0] != L"scan") return error = L"unknown command: " + args[0], false;
  r.command = clean ? TCliCommand::Clean : TCliCommand::Scan;
  // Options of these commands are taken out; the rest are the scan's own.
  std::vector<std::wstring> rest{L"scan"};
  // `rest` starts with "scan" for a clean as well, because ParseArgs accepts no other command.
  // "clean --all --level deep" becomes "scan --level deep" with `all` set.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    // A word starting with "--" does not count as a value, so "--report --no-config" is an error
    // and not a report named "--no-config".
    const bool hasValue = i + 1 < args.size() && !args[i + 1].starts_with(L"--");
    // Moves the loop's own index past the value, so that the value is not read as an option in the
    // next round.
    auto take = [&](std::wstring& into) {
      if (!hasValue) return error = a + L" needs a value", false;
      into = args[++i];
      return true;
    };
    if (a == L"--no-config") {
      r.noConfig = true;
    } else if (!clean && a == L"--report") {
      if (!take(r.reportFile)) return false;
    } else if (clean && a == L"--all") {
      r.all = true;
    } else if (clean && a == L"--backup-dir") {
      if (!take(r.backupDir)) return false;
    } else if (clean && a == L"--data-dir") {
      if (!take(r.dataDir)) return false;
    } else if (clean && a == L"--json") {
      // Refused here because ParseArgs sees "scan" in either case and would accept it.
      return error = L"--json belongs to scan", false;
    } else {
      // Unknown options land here too and are reported by ParseArgs, for example --all given with
      // scan.
      rest.push_back(a);
    }
  }
  return ParseArgs(rest, r.scan, error);
}

std::wstring DefaultDataFolder() { return DataFolderIn(System().SpecialFolder(kCsidlAppData)); }

std::wstring DefaultBackupFolder() {
  const std::wstring data = DefaultDataFolder();
  // Without a data folder the result stays empty and no path is built from it.
  return data.empty() ? L"" : BackupDirFor(L"", data);
}

// The report categories hold pointers into `result`, which must stay unchanged until
// WriteScanReport returns. A category without results is passed on with no entries.
bool WriteReport(const TCliResult& result, const std::wstring& file, std::wstring& error) {
  std::vector<TReportCategory> categories;
  for (const TCliCategory& c : result.categories) {
    TReportCategory rc{c.caption, {}};
    for (const TResultData& r : result.results)
      if (r.ScanSection == c.id) rc.Entries.push_back(&r);
    categories.push_back(std::move(rc));
  }
  return WriteScanReport(file, categories, error);
}

// Exclusions and profiles are overwritten by the settings, while the folders are filled in only
// where empty, so a folder from the command line wins.
void ApplySettings(const TConfig& config, TCliRequest& request) {
  const TScanSetup setup = ScanSetupFrom(config);
  request.scan.exclusions = setup.ExList;
  request.scan.users = setup.UsersList;
  request.scan.allUsers = setup.AllUsers;
  if (request.dataDir.empty()) request.dataDir = config.DataPath;
  if (request.backupDir.empty()) request.backupDir = config.BackupDir;
}

TCliCleanResult RunClean(const TCliRequest& request, std::ostream& progress, TConfig* config, TDateTime now) {
  TCliCleanResult out;
  out.scan = RunScan(request.scan, progress);
  // `started` is still false here, so the caller sees that no clean took place.
  if (out.scan.aborted) return out;
  std::vector<const TResultData*> entries;
  for (TResultData& r : out.scan.results) {
    // --all changes the marks, not the list: every entry is handed over either way, and without
    // --all the marks stay as the scan set them.
    if (request.all) r.Checked = true;
    entries.push_back(&r);
  }
  const std::wstring data = request.dataDir.empty() ? DefaultDataFolder() : request.dataDir;
  const std::wstring backup = request.backupDir.empty() ? DefaultBackupFolder() : request.backupDir;
  if (!SetupCleaner(0, data, backup, true, true, entries)) return out;
  out.started = RunCleaner();
  WaitForCleaner();
  if (!out.started) return out;
  // Path, error, counters and failures are fetched after the wait, once the run is over.
  out.backupPath = GetCleanBackupPath();
  out.backupError = GetCleanBackupError();
  out.info = GetCleanInfo();
  GetCleanFailures(out.failures);
  // Recorded as the program records its own cleans, so that the restore
  // centre lists this backup with its count.
  if (config && RecordLastClean(*config, now)) out.settingsSaved = config->SaveConfig();
  return out;
}

// The checks follow the order of the run, and that order matters: an aborted scan also leaves
// `started` false and would otherwise be reported as a busy cleaner.
int WriteCleanText(const TCliCleanResult& r, std::ostream& out) {
  if (r.scan.aborted) {
    out << "Scan aborted: nothing was cleaned\n";
    return kExitFailures;
  }
  if (!r.started) {
    out << "The cleaner is busy: nothing was cleaned\n";
    return kExitFailures;
  }
  if (!r.backupError.empty()) {
    out << "Nothing was removed: " << Utf8(r.backupError) << "\n";
    return kExitNoBackup;
  }
  out << "Backup: " << Utf8(r.backupPath) << "\n"
      << "Entries handled: " << r.info.TotalKeys << "\n"
      << "Removed, safe: " << r.info.SafeKeys << "\n"
      << "Removed, not safe: " << r.info.UnSafeKeys << "\n"
      << "Failed: " << r.info.FailRemove << "\n";
  for (const std::wstring& f : r.failures) out << "  " << Utf8(f) << "\n";
  // The FailRemove counter decides the exit code, not the list of failure texts.
  return r.info.FailRemove ? kExitFailures : 0;
}

int RunRestore(const std::wstring& file, std::ostream& out) {
  // The extension alone picks the way back. Progress of a full restore goes to standard error,
  // which keeps `out` for the result.
  if (IsFullBackupFile(file)) return RunFullRestore(file, out, std::cerr);
  const TRestoreResult r = RestoreRegBackup(file);
  if (!r.ok) {
    out << "Restore failed: " << Utf8(r.error) << "\n";
    return kExitFailures;
  }
  out << "Restored " << r.keys << " keys and " << r.values << " values from " << Utf8(file) << "\n";
  return 0;
}

}  // namespace hw::cli
