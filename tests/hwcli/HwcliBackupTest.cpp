// The backup commands of the console front end: arguments, the listing of
// every kind of backup with its counts, and the refusal of a damaged full
// backup with nothing imported.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/hwcli/HwcliBackup.h"
#include "app/hwcli/HwcliClean.h"
#include "common/BackupFixture.h"
#include "backup/FullBackup.h"
#include "backup/RestorePointPort.h"
#include "registry/RegHelpers.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Json.h"
#include "shell/zip/ZipWriter.h"

namespace hw::cli {
namespace {

// Parses the argument lists of backup, backups and restore, then runs the listing and the restore
// on what the BackupTest fixture provides. CollectBackups gathers rows from the backup folder, the
// saved problem counts and the restore points, and the JSON and text writers are fed those same
// rows. For a restore, the fixture's imported list shows whether an import took place at all.
TEST(HwcliBackupArgs, Table) {
  struct Case {
    std::vector<std::wstring> args;
    bool ok;
    TCliCommand command = TCliCommand::Scan;
    std::wstring file = L"";
    bool json = false;
  };
  // The extension is matched without regard to case, but the file name is handed on as typed:
  // "all.RBK" passes and stays "all.RBK", while "all.reg" is refused for backup.
  const Case cases[] = {
      {{L"backup", L"D:\\b\\all.rbk"}, true, TCliCommand::Backup, L"D:\\b\\all.rbk"},
      {{L"backup", L"all.RBK"}, true, TCliCommand::Backup, L"all.RBK"},
      {{L"backup", L"all.reg"}, false},
      {{L"backup"}, false},
      {{L"backup", L"a.rbk", L"b.rbk"}, false},
      {{L"backups"}, true, TCliCommand::Backups},
      {{L"backups", L"--json", L"--backup-dir", L"D:\\b"}, true, TCliCommand::Backups, L"", true},
      {{L"backups", L"--all"}, false},
      {{L"restore", L"x.rbk"}, true, TCliCommand::Restore, L"x.rbk"},
  };
  for (const Case& c : cases) {
    TCliRequest r;
    std::wstring error;
    EXPECT_EQ(ParseCommand(c.args, r, error), c.ok) << c.args.size();
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(r.command, c.command);
    EXPECT_EQ(r.restoreFile, c.file);
    EXPECT_EQ(r.scan.json, c.json);
  }
}

using HwcliBackups = hw::test::BackupTest;

TEST_F(HwcliBackups, ListsEveryKindWithCountsNewestFirst) {
  temp.MakeFolder(L"backups\\Backup");
  temp.WriteText(L"backups\\2024-01-02 10-00-00.reg", L"Windows Registry Editor Version 5.00\r\n", TextEncoding::Utf16Le);
  temp.WriteText(L"backups\\Backup\\a.reg", L"REGEDIT4\r\n", TextEncoding::Ansi);
  temp.WriteText(L"backups\\notes.txt", L"not a backup", TextEncoding::Ansi);
  // The count is stored under the file name without ".reg" for the long name, but under the full
  // "a.reg" for the short one; the rows must find both.
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"2024-01-02 10-00-00", 17);
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"a.reg", 3);   // seven characters or fewer: the whole name
  ASSERT_TRUE(MakeFullBackup(BackupDir(), L"full", {}).ok);
  fake->AddFile(L"C:\\Windows\\system32\\SRCLIENT.DLL");
  // Times are days since 1899-12-30, so 1000.0 is 1902-09-26, older than the files made by this
  // test. The "cancelled" point must not be listed.
  points->points = {{L"Created by Hivewarden", 0, 100, 42, true, 1000.0},
                    {L"cancelled", 13, 100, 43, true, 1001.0}};

  const auto rows = CollectBackups(BackupDir());
  // Two .reg files, one from the folder itself and one from its Backup subfolder, the full backup
  // and one restore point; notes.txt is left out.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.back().BackupType, bkSys);   // 1902: the oldest
  EXPECT_EQ(rows.back().SequenceNumber, 42);
  int autos = 0, manuals = 0;
  for (const TRestoreData& r : rows) {
    if (r.BackupType == bkAuto) {
      ++autos;
      EXPECT_EQ(r.Problems, r.FileName.find(L"a.reg") != std::wstring::npos ? 3 : 17);
    }
    manuals += r.BackupType == bkManual;
  }
  EXPECT_EQ(autos, 2);
  EXPECT_EQ(manuals, 1);
  // Equal times are allowed, since files made in quick succession can share one.
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].CreateTime, rows[i].CreateTime);

  std::ostringstream json;
  WriteBackupsJson(rows, json);
  const auto doc = ParseJsonAnswer(json.str());
  ASSERT_TRUE(doc.has_value()) << json.str();
  const Json& listed = (*doc)["backups"];
  ASSERT_EQ(listed.size(), 4u);
  // The whole object is compared, so an extra member in a restore point row, such as "problems",
  // would fail here. Index 3 is the same row as rows.back(), which shows that the JSON keeps the
  // order.
  EXPECT_EQ(listed[3], Json({{"kind", "restorepoint"},
                             {"date", "1902-09-26 00:00:00"},
                             {"sequence", 42},
                             {"description", "Created by Hivewarden"}}));
  int fulls = 0, seventeen = 0;
  for (const Json& row : listed) {
    fulls += row["kind"] == "full";
    // contains is asked first because the restore point row has no "problems" member to read.
    seventeen += row.contains("problems") && row["problems"] == 17;
  }
  EXPECT_EQ(fulls, 1);
  EXPECT_EQ(seventeen, 1);
  std::ostringstream text;
  WriteBackupsText(rows, text);
  EXPECT_NE(text.str().find("4 backups"), std::string::npos);
}

TEST_F(HwcliBackups, DamagedFullBackupIsRefusedWithNothingImported) {
  zip::TZipWriter w(BackupDir() + L"two.rbk");
  FileSystem().CreateDirectories(BackupDir());
  // This entry holds importable text on its own. If a restore took it before judging the whole
  // archive, the Planted key would show up in the registry.
  ASSERT_TRUE(w.AddBytes(L"FullReg.rbk", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Planted]\r\n"));
  ASSERT_TRUE(w.AddBytes(L"Other", "x"));
  ASSERT_TRUE(w.Commit());
  std::ostringstream out, progress;
  EXPECT_EQ(RunRestore(BackupDir() + L"two.rbk", out), kExitFailures);
  EXPECT_NE(out.str().find("Restore refused, nothing was imported"), std::string::npos) << out.str();
  EXPECT_TRUE(imported.empty());
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER_, L"Software\\Planted"));

  // A full backup just made goes through the same RunRestore and is imported, so the refusal above
  // comes from the archive's content and not from the fixture. The single import also shows that
  // the refused file added none.
  EXPECT_EQ(RunFullBackup(BackupDir() + L"ok.rbk", out, progress), 0);
  EXPECT_EQ(RunRestore(BackupDir() + L"ok.rbk", out), 0) << out.str();
  EXPECT_EQ(imported.size(), 1u);
}

}  // namespace
}  // namespace hw::cli
