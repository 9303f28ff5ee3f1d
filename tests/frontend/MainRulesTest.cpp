// The main window's rules without a window: update-check interval, the
// clean-up of old cleaner backups, the installation report and the
// uninstall entry.
#include <gtest/gtest.h>

#include "frontend/MainWindowRules.h"
#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "shell/ConfigFixture.h"
#include "shell/FileSystemPort.h"

using namespace hw;

namespace {

// Checks the main window's decisions by calling the rule functions directly, with the current time
// passed in so that each age is exact and no test waits. The rules on dates, arguments and
// addresses are plain functions and need no set-up. The backup, report and uninstall tests run on
// the configuration fixture: they load a configuration, change its fields in memory, call the rule
// and then look at the files, records or registry values it left.
TEST(UpdateCheck, IntervalByMode) {
  // A TDateTime counts days, so .5 is noon and subtracting 6.99 goes back 6.99 days. A check falls
  // due once the full interval has passed: 7 days is due for ckWEEK, 6.99 is not, so nothing is
  // rounded up.
  const TDateTime now = 45358.5;
  const struct { TCheckMode mode; double daysAgo; bool due; } rows[] = {
      {ckDAY, 0.5, false}, {ckDAY, 1, true},
      {ckWEEK, 6, false},  {ckWEEK, 7, true},  {ckWEEK, 6.99, false},
      {ckMONTH, 29, false}, {ckMONTH, 30, true},
      {ckNEVER, 1000, false},
      {ckDAY, -3, false},   // a last check in the future (clock put back) waits
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.daysAgo);
    EXPECT_EQ(UpdateCheckDue(r.mode, now - r.daysAgo, now), r.due);
  }
}

// Length decides: "20240307120000.reg" has 18 characters and loses the last four, "abcd.reg" with
// eight is the shortest name here that is cut.
TEST(RestoreDataKey, DropsTheExtensionOfLongNames) {
  EXPECT_EQ(RestoreDataKey(L"20240307120000.reg"), L"20240307120000");
  EXPECT_EQ(RestoreDataKey(L"abcd.reg"), L"abcd");
  EXPECT_EQ(RestoreDataKey(L"abc.reg"), L"abc.reg");   // seven characters: kept whole
}

// A test must set config before it calls WriteBackup, which looks for the file through
// config->BackupDir.
class BackupCleanup : public hwtest::ConfigFixture {
 protected:
  // Writes a backup file and answers "now" as `days` after its last write.
  std::uint64_t WriteBackup(const std::wstring& name, double days) {
    dir.WriteText(L"appdata\\Hivewarden\\Backup\\" + name, L"Windows Registry Editor Version 5.00\r\n",
                  TextEncoding::Utf16Le);
    // File times count 100-nanosecond steps, so a day is 86400 x 10,000,000 = 864,000,000,000 of
    // them. Moving "now" forward ages the file without touching its timestamp.
    for (const auto& f : FileSystem().List(config->BackupDir, name))
      return f.lastWriteTime + static_cast<std::uint64_t>(days * 864000000000.0);
    // ADD_FAILURE marks the test as failed but lets it run on, so a value must still be returned.
    ADD_FAILURE() << "backup file not listed";
    return 0;
  }
  std::unique_ptr<TConfig> config;
};

TEST_F(BackupCleanup, AgeAndSettingDecide) {
  const struct { TDelBackupMode mode; double days; bool deleted; } rows[] = {
      {dbWeekly, 8, true},   {dbMonthly, 8, false}, {dbNever, 8, false},
      {dbWeekly, 6, false},  {dbMonthly, 31, true}, {dbNever, 400, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.days);
    // Each row gets a fresh configuration and a rewritten file, so a deletion in one row can't
    // affect the next.
    config = Load();
    config->ClearBackup = r.mode;
    // The record is named after the backup file without ".reg". It must go together with its file,
    // while "other", which belongs to no file here, must stay.
    config->MemCfgFile.WriteInteger(L"RestoreData", L"20240301090000", 12);
    config->MemCfgFile.WriteInteger(L"RestoreData", L"other", 3);
    const std::uint64_t now = WriteBackup(L"20240301090000.reg", r.days);
    EXPECT_EQ(ClearOldBackups(*config, now), r.deleted ? 1 : 0);
    EXPECT_EQ(dir.Exists(L"appdata\\Hivewarden\\Backup\\20240301090000.reg"), !r.deleted);
    EXPECT_EQ(config->MemCfgFile.ValueExists(L"RestoreData", L"20240301090000"), !r.deleted);
    EXPECT_TRUE(config->MemCfgFile.ValueExists(L"RestoreData", L"other"));
  }
}

TEST_F(BackupCleanup, OnlyRegistrationFilesGo) {
  config = Load();
  config->ClearBackup = dbWeekly;
  const std::uint64_t now = WriteBackup(L"keep.txt", 100);
  // This file is written after "now" was worked out from keep.txt, so it is a moment younger than
  // 100 days, still far beyond the weekly limit. Both files are old enough, which leaves the
  // extension to decide.
  WriteBackup(L"old.reg", 100);
  EXPECT_EQ(ClearOldBackups(*config, now), 1);
  EXPECT_TRUE(dir.Exists(L"appdata\\Hivewarden\\Backup\\keep.txt"));
  // A backup folder that does not exist is nothing to clean.
  config->BackupDir = dir / L"nowhere\\";
  EXPECT_EQ(ClearOldBackups(*config, now), 0);
}

using InstallReport = hwtest::ConfigFixture;

TEST_F(InstallReport, SentWhenTheRecordedVersionDiffers) {
  const struct { const char* name; const wchar_t* setupVer; bool firstRun; bool sent; bool isNew; } rows[] = {
      {"same version", L"11.33.735", false, false, false},
      {"nothing recorded", L"", false, true, true},
      {"older version", L"11.32.700", false, true, false},
      {"first run", L"11.32.700", true, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto c = Load();
    c->SetupVer = r.setupVer;
    bool isNew = false;
    EXPECT_EQ(TakeInstallReport(*c, r.firstRun, isNew), r.sent);
    // The new-installation flag is compared only in rows where a report is due.
    if (r.sent) {
      EXPECT_EQ(isNew, r.isNew);
    }
    // The running version is recorded in every row. A second call without firstRun would then meet
    // the "same version" case and send nothing.
    EXPECT_EQ(c->SetupVer, L"11.33.735");
  }
}

using UninstallEntry = hwtest::ConfigFixture;

TEST_F(UninstallEntry, WritesIntoAnExistingEntryOnly) {
  // The second and third numbers are joined without a dot or padding and the fourth is left out: 3
  // and 3 give "33", 0 and 10 give "010".
  EXPECT_EQ(UninstallVersionText({11, 3, 3, 735}), L"11.33");
  EXPECT_EQ(UninstallVersionText({12, 0, 10, 1}), L"12.010");
  const TFixedFileVersion v{11, 3, 3, 735};
  for (bool redirection : {false, true}) {
    SCOPED_TRACE(redirection);
    const std::wstring key = UninstallKeyPath(redirection);
    EXPECT_EQ(key.find(L"Wow6432Node") != std::wstring::npos, redirection);
    EXPECT_FALSE(UpdateUninstallInfo(v, redirection));
    EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE_, key));   // a missing entry is not created
    // Once the entry exists, the old display name is replaced and DisplayVersion is added,
    // although only DisplayName was there before.
    SetHklmValue(key, L"DisplayName", L"Hivewarden 10");
    EXPECT_TRUE(UpdateUninstallInfo(v, redirection));
    std::wstring name, version;
    EXPECT_TRUE(RegReadValueText(HKEY_LOCAL_MACHINE_, key, L"DisplayName", true, name));
    EXPECT_TRUE(RegReadValueText(HKEY_LOCAL_MACHINE_, key, L"DisplayVersion", true, version));
    EXPECT_EQ(name, L"Hivewarden 11.33");
    EXPECT_EQ(version, L"11.33");
  }
}

// Only the argument at index 1 counts, so "up" in the program's own place is no match, and neither
// is "-up". Further arguments do no harm.
TEST(AfterUpdate, SecondArgumentUpInAnyCase) {
  EXPECT_TRUE(IsAfterUpdate({L"hw.exe", L"UP"}));
  EXPECT_TRUE(IsAfterUpdate({L"hw.exe", L"up", L"x"}));
  EXPECT_FALSE(IsAfterUpdate({L"hw.exe"}));
  EXPECT_FALSE(IsAfterUpdate({L"hw.exe", L"-up"}));
  EXPECT_FALSE(IsAfterUpdate({L"up"}));
}

// The factor is the dpi divided by 96: 144 / 96 = 1.5, and a whole factor is written without
// decimals.
TEST(NewsAddress, CarriesTheScaleFactor) {
  EXPECT_EQ(NewsAddress(L"https://n.example/1.html", 96), L"https://n.example/1.html?d=1");
  EXPECT_EQ(NewsAddress(L"https://n.example/1.html", 144), L"https://n.example/1.html?d=1.5");
}

}  // namespace
