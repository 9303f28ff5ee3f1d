/*
 * Holds the main window's decisions as free functions: when checks and clean-ups are due, what is
 * blocked while busy, and which addresses to open. Most of the work is plain calculation on the
 * arguments, but ClearOldBackups and TakeInstallReport also change the configuration in memory and
 * leave saving it to the caller. UpdateUninstallInfo writes to the registry and reports failure by
 * its result instead of an exception.
 */
#include "frontend/MainWindowRules.h"

#include <chrono>
#include <cstdio>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "shell/FileSystemPort.h"
#include "shell/InstallerValues.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

// 86,400 seconds of 10,000,000 ticks of 100 ns each.
constexpr double kTicksPerDay = 864000000000.0;

// Addresses without an installer value of their own.
constexpr wchar_t kForumAddress[] = L"https://www.hivewarden.com/forum/";
constexpr wchar_t kTranslateAddress[] = L"https://www.hivewarden.com/translate/";
constexpr wchar_t kReleaseNotesAddress[] = L"https://www.hivewarden.com/whatsnew/";

}  // namespace

bool UpdateCheckDue(TCheckMode mode, TDateTime lastCheck, TDateTime now) {
  // The difference is in days, and the limits are inclusive: exactly 7 days is due for ckWEEK. A
  // last check in the future gives a negative number, so nothing is due until the clock has passed
  // it.
  const double days = now - lastCheck;
  switch (mode) {
    case ckDAY: return days >= 1;
    case ckWEEK: return days >= 7;
    case ckMONTH: return days >= 30;
    case ckNEVER: return false;
  }
  return false;
}

bool BackupExpired(TDelBackupMode mode, double ageDays) {
  switch (mode) {
    // Strictly more, unlike UpdateCheckDue: a backup of exactly 7 days stays.
    case dbWeekly: return ageDays > 7;
    case dbMonthly: return ageDays > 30;
    case dbNever: return false;
  }
  return false;
}

std::uint64_t NowFileTime() {
  // FILETIME counts 100 ns steps from 1601-01-01; the system clock from 1970.
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // Microseconds times 10 are 100 ns ticks; the constant is the 134,774 days from 1601 to 1970 in
  // the same unit.
  return static_cast<std::uint64_t>(since1970.count()) * 10u + 116444736000000000ull;
}

int ClearOldBackups(TConfig& config, std::uint64_t nowFileTime) {
  if (config.ClearBackup == dbNever) return 0;
  int deleted = 0;
  for (const FileEntry& f : FileSystem().List(config.BackupDir, L"*.reg")) {
    // A file dated later than now must be skipped here: the unsigned subtraction below would wrap
    // to an enormous age and the file would be deleted.
    if (f.isDirectory || f.lastWriteTime > nowFileTime) continue;
    const double age = static_cast<double>(nowFileTime - f.lastWriteTime) / kTicksPerDay;
    if (!BackupExpired(config.ClearBackup, age)) continue;
    // No separator is added, so BackupDir has to end with one.
    const std::wstring path = config.BackupDir + f.name;
    System().SetFileAttributes(path, 0x80);   // FILE_ATTRIBUTE_NORMAL: a read-only file goes too
    if (!FileSystem().DeleteFile(path)) continue;   // its count stays with the file
    // The problem count goes only after the file is gone, and just in memory; the caller saves
    // when the returned count is above 0.
    config.MemCfgFile.DeleteKey(kRestoreDataSection, RestoreDataKey(f.name));
    ++deleted;
  }
  return deleted;
}

bool AllowedWhileBusy(TMainCommand command) {
  switch (command) {
    case TMainCommand::Theme:
    case TMainCommand::Language:
    case TMainCommand::Backup:
    case TMainCommand::Restore:
    case TMainCommand::Settings:
      return false;
    // A command added to the enum is allowed while busy unless it is listed above.
    default:
      return true;
  }
}

bool TakeInstallReport(TConfig& config, bool firstRun, bool& isNew) {
  // Worked out before SetupVer is overwritten, since an empty value is what marks a new
  // installation. It is set even when the answer is false.
  isNew = firstRun || config.SetupVer.empty();
  const std::wstring running = config.VerStr();
  if (config.SetupVer == running) return false;
  config.SetupVer = running;
  return true;
}

std::wstring UninstallVersionText(const TFixedFileVersion& v) {
  return std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + std::to_wstring(v.Build);
}

// On 64-bit Windows the entries of 32-bit programs live under Wow6432Node, which is spelled out
// here when `fileRedirection` is set.
std::wstring UninstallKeyPath(bool fileRedirection) {
  return fileRedirection ? L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1"
                         : L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1";
}

bool UpdateUninstallInfo(const TFixedFileVersion& v, bool fileRedirection) {
  const std::wstring key = UninstallKeyPath(fileRedirection);
  const std::wstring version = UninstallVersionText(v);
  try {
    TOrvaRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE_);
    reg.SetAccess(RegAccessFor(key, false));
    if (!reg.OpenKey(key, false)) return false;
    // The name is written first; if the version write then throws, the new name stays and the
    // answer is false.
    reg.WriteString(L"DisplayName", L"Hivewarden " + version);
    reg.WriteString(L"DisplayVersion", version);
    return true;
  } catch (...) {
    return false;   // a write refused by the registry changes nothing else
  }
}

bool IsAfterUpdate(const std::vector<std::wstring>& args) { return args.size() > 1 && IEquals(args[1], L"up"); }

// Help, Home and Contact are looked up by name through ProgramAddress; the other three are
// constants of this file.
std::wstring MainAddress(TMainAddress which) {
  switch (which) {
    case TMainAddress::Help: return ProgramAddress(L"HelpUrl");
    case TMainAddress::Home: return ProgramAddress(L"HomeURL");
    case TMainAddress::Contact: return ProgramAddress(L"ContactUrl");
    case TMainAddress::Forum: return kForumAddress;
    case TMainAddress::Translate: return kTranslateAddress;
    case TMainAddress::ReleaseNotes: return kReleaseNotesAddress;
  }
  return {};
}

std::wstring ReleaseNotesAddress(const TConfig& config) {
  // Trimmed first, so a stored value of blanks alone also falls back to the built-in address.
  const std::wstring stored = Trim(config.MemCfgFile.ReadString(L"Update", L"verinfo", L""));
  return stored.empty() ? MainAddress(TMainAddress::ReleaseNotes) : stored;
}

std::wstring NewsAddress(std::wstring_view url, int dpi) {
  char factor[32];
  // Dividing by 96.0 keeps the fraction and %g drops trailing zeros: 120 gives "1.25", 96 gives
  // "1". A dpi of 0 or below counts as scale 1.
  std::snprintf(factor, sizeof factor, "%g", dpi > 0 ? dpi / 96.0 : 1.0);
  return std::wstring(url) + L"?d=" + Widen(factor);
}

}  // namespace hw
