// The clean, restore and report commands of the console front end, on the
// memory registry: arguments, a scan followed by a clean through the
// facades, the refusal without a backup, and a restore checked afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/hwcli/HwcliClean.h"
#include "cleaner/CleanRecord.h"
#include "cleaner/CleanerFacade.h"
#include "registry/MemoryRegistry.h"
#include "registry/OrvaRegistry.h"
#include "registry/RegFileReader.h"
#include "registry/UserList.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/ScannerFacade.h"
#include "shell/Config.h"
#include "shell/Exclusions.h"
#include "shell/FakeSystem.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

// Parses command lines, then runs cleans, restores and a report against values planted in a memory
// registry. A clean scans, writes a backup and removes what it found; a restore passes the backup
// to the registry editor through FakeSystem, whose onRun handler decides what that import does.
// Registry, system, flags, user list and environment strings are shared by the whole process, so
// SetUp sets them anew for each fixture test.
TEST(HwcliCommands, Table) {
  // The defaults let a refused row give just its arguments and false, since its other fields are
  // not compared.
  struct Case {
    std::vector<std::wstring> args;
    bool ok;
    TCliCommand command = TCliCommand::Scan;
    bool all = false;
    std::wstring file = L"";   // report or restore file
    std::vector<TScanType> categories = {};
  };
  // A category goes by number or by name: "1" gives _SoftWare and "MRULists" gives _MRU. Options
  // belong to their command: scan takes --report and refuses --all, clean does the reverse. An
  // option that lacks its value is refused too.
  const Case cases[] = {
      {{L"scan", L"--report", L"r.txt", L"--category", L"1"}, true, TCliCommand::Scan, false, L"r.txt", {_SoftWare}},
      {{L"clean"}, true, TCliCommand::Clean},
      {{L"clean", L"--all", L"--level", L"deep", L"--category", L"MRULists"}, true, TCliCommand::Clean, true, L"", {_MRU}},
      {{L"clean", L"--backup-dir", L"D:\\b"}, true, TCliCommand::Clean},
      {{L"restore", L"C:\\b\\x.reg"}, true, TCliCommand::Restore, false, L"C:\\b\\x.reg"},
      {{L"restore"}, false},
      {{L"restore", L"a.reg", L"b.reg"}, false},
      {{L"scan", L"--report"}, false},
      {{L"scan", L"--all"}, false},
      {{L"clean", L"--report", L"r.txt"}, false},
      {{L"clean", L"--json", L"-"}, false},
      {{L"clean", L"--backup-dir"}, false},
      {{L"clean", L"--no-config"}, true, TCliCommand::Clean},
      {{L"scan", L"--no-config", L"--category", L"1"}, true, TCliCommand::Scan, false, L"", {_SoftWare}},
      {{L"version"}, true, TCliCommand::Version},
      {{L"version", L"--all"}, false},
      {{L"defrag"}, false},
  };
  for (const Case& c : cases) {
    TCliRequest r;
    std::wstring error;
    const bool ok = ParseCommand(c.args, r, error);
    EXPECT_EQ(ok, c.ok) << Narrow(c.args.empty() ? L"" : c.args.back()) << " " << Narrow(error);
    if (!ok || !c.ok) continue;
    EXPECT_EQ(r.command, c.command);
    EXPECT_EQ(r.all, c.all);
    // One column serves two fields: the file to restore for restore, the report file for the other
    // commands.
    EXPECT_EQ(c.command == TCliCommand::Restore ? r.restoreFile : r.reportFile, c.file);
    EXPECT_EQ(r.scan.categories, c.categories);
  }
}

// Gives each test two planted values, a fake system and a folder of its own on the real disk.
// Requests from Clean() keep their data and backups below that folder, so TearDown removes them
// with it.
class HwcliClean : public ::testing::Test {
 protected:
  void SetUp() override {
    reg = std::make_shared<MemoryRegistry>();
    SetRegistry(reg);
    sys = std::make_shared<FakeSystem>();
    SetSystem(sys);
    SetFlags(SystemFlags{});
    // The tests create folders with std::filesystem and read results through FileSystem(), so both
    // have to see the same disk.
    SetFileSystem(nullptr);
    UserList() = {TUserInfo{true, L"alice", L"", L"C:\\Users\\alice", true}};
    CreateEnvironmentStrings();
    // Both values name programs that do not exist. One path is quoted and followed by a switch,
    // the other is bare, so the scan has to find the program in either form.
    Plant(L"Tool", L"\"C:\\Planted\\missing.exe\" /quiet");
    Plant(L"Other", L"C:\\Planted\\gone.exe");
    // The clock count in the name keeps runs from sharing a folder.
    dir = std::filesystem::temp_directory_path() /
          ("hw-cli-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    FreeCleaner();
    FreeScanner();
    ClearEnvironmentStrings();
    // With an error code remove_all does not throw, so a file that cannot be deleted does not fail
    // the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The key is created if absent. A failed ASSERT leaves only this helper, and the caller goes on.
  void Plant(const std::wstring& key, const std::wstring& exe) {
    TOrvaRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER_);
    ASSERT_TRUE(r.OpenKey(L"Software\\Planted\\" + key, true));
    r.WriteString(L"Exe", exe);
  }
  // Opens read-only so that the check cannot create the key it asks about, and asks for the value:
  // a key left behind without "Exe" counts as removed.
  bool Exists(const std::wstring& key) {
    TOrvaRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER_);
    return r.OpenKeyReadOnly(L"Software\\Planted\\" + key) && r.ValueExists(L"Exe");
  }
  // Builds the request through ParseCommand, so the tests use the same route as a typed command.
  // The extra arguments come last.
  TCliRequest Clean(std::vector<std::wstring> extra = {}) {
    std::vector<std::wstring> args{L"clean", L"--category", L"SoftwareSection", L"--data-dir", W(dir),
                                   L"--backup-dir", W(dir / "Backup")};
    args.insert(args.end(), extra.begin(), extra.end());
    TCliRequest r;
    std::wstring error;
    EXPECT_TRUE(ParseCommand(args, r, error)) << Narrow(error);
    return r;
  }
  static std::wstring W(const std::filesystem::path& p) { return Widen(p.string()); }

  std::shared_ptr<MemoryRegistry> reg;
  std::shared_ptr<FakeSystem> sys;
  std::filesystem::path dir;
};

TEST_F(HwcliClean, ScansCleansWithABackupAndRestores) {
  std::ostringstream progress, out;
  const TCliCleanResult r = RunClean(Clean(), progress);
  EXPECT_EQ(WriteCleanText(r, out), 0) << out.str();
  EXPECT_EQ(r.info.TotalKeys, 2);
  EXPECT_EQ(r.info.SafeKeys, 2);
  EXPECT_FALSE(Exists(L"Tool"));
  EXPECT_FALSE(Exists(L"Other"));
  EXPECT_NE(out.str().find("Backup: " + ToUtf8(r.backupPath)), std::string::npos);
  EXPECT_NE(out.str().find("Removed, safe: 2"), std::string::npos);
  // Stops the test here, since the restore below needs this file.
  ASSERT_TRUE(FileSystem().Exists(r.backupPath));

  // The editor stands in as an import into the memory registry.
  sys->onRun = [&](std::wstring_view command) -> std::int64_t {
    // By its full path, never a bare name the search path resolves.
    EXPECT_EQ(command, L"\"" + sys->windowsFolder + L"\\regedit.exe\" /s \"" + r.backupPath + L"\"");
    LoadRegFile(*reg, r.backupPath);
    return 0;
  };
  std::ostringstream restored;
  EXPECT_EQ(RunRestore(r.backupPath, restored), 0) << restored.str();
  EXPECT_TRUE(Exists(L"Tool"));
  EXPECT_TRUE(Exists(L"Other"));

  // An editor that imports nothing still exits 0: the check afterwards tells.
  sys->onRun = [](std::wstring_view) -> std::int64_t { return 0; };
  // The restore put both values back, so this second clean finds them again and writes a new
  // backup, whose path comes from GetCleanBackupPath().
  RunClean(Clean(), progress);
  std::ostringstream failed;
  // The check after the import looks for the values in the backup; with nothing imported they are
  // still gone, and the restore fails although the editor returned 0.
  EXPECT_EQ(RunRestore(GetCleanBackupPath(), failed), kExitFailures);
  EXPECT_NE(failed.str().find("the value is missing"), std::string::npos) << failed.str();
}

TEST_F(HwcliClean, OnTheUsersSettingsExclusionsFoldersAndTheRecordOfTheClean) {
  TConfigEnvironment env;
  env.ProgramFolder = W(dir / "prog");
  env.AppDataFolder = W(dir / "appdata");
  // 45358.5 is noon on 2024-03-07. The clean below is given 45360.25, 06:00 two days later, so a
  // record stamped with this clock instead of the time passed in would be noticed.
  env.Now = [] { return TDateTime{45358.5}; };
  std::filesystem::create_directories(dir / "prog");
  std::filesystem::create_directories(dir / "appdata");
  auto config = std::make_shared<TConfig>(env);
  // The exclusion has to be on disk before loadconfig and the clean run.
  ASSERT_TRUE(WriteExclusionFile(config->ExclusionFile(), {L"HKEY_CURRENT_USER\\Software\\Planted\\Tool"}));
  config->loadconfig();

  TCliRequest req;
  std::wstring error;
  // No folders are given here, unlike in Clean(), so ApplySettings has to fill both from the
  // configuration.
  ASSERT_TRUE(ParseCommand({L"clean", L"--category", L"SoftwareSection"}, req, error)) << Narrow(error);
  EXPECT_FALSE(req.noConfig);
  ApplySettings(*config, req);
  EXPECT_EQ(req.dataDir, config->DataPath);
  EXPECT_EQ(req.backupDir, config->BackupDir);
  std::ostringstream progress;
  const TCliCleanResult r = RunClean(req, progress, config.get(), 45360.25);
  EXPECT_TRUE(Exists(L"Tool"));    // excluded by the user
  EXPECT_FALSE(Exists(L"Other"));
  EXPECT_TRUE(r.backupPath.starts_with(config->BackupDir)) << Narrow(r.backupPath);
  EXPECT_TRUE(r.settingsSaved);

  // What the restore centre and the history read back from the file.
  TConfig again(env);
  again.loadconfig();
  EXPECT_EQ(again.LastCheckTime, 45360.25);
  // Only "Other" was removed; the excluded "Tool" does not count as an error.
  EXPECT_EQ(again.TotalErrors, 1);
  // The count is filed under the backup's file name. The default is 0, so a 1 can only have come
  // from the file.
  EXPECT_EQ(again.MemCfgFile.ReadInteger(L"RestoreData", GetCleanBackupFile(), 0), 1);

}

TEST_F(HwcliClean, ACleanInTheClockTickOfTheLoadIsStillRecorded) {
  TConfigEnvironment env;
  env.ProgramFolder = W(dir / "prog");
  env.AppDataFolder = W(dir / "appdata");
  env.Now = [] { return TDateTime{45358.5}; };
  std::filesystem::create_directories(dir / "prog");
  std::filesystem::create_directories(dir / "appdata");
  // No settings file yet, one saved before any clean, one with an earlier clean.
  for (const double before : {-1.0, 0.0, 45000.0}) {
    SCOPED_TRACE(before);
    {
      TConfig first(env);
      // Clears the settings file of the round before, so that each starting state is built from
      // nothing.
      std::filesystem::remove(std::filesystem::path(first.ConfigFile));
      first.loadconfig();
      first.LastCheckTime = before;
      // The -1 round skips the save and so leaves no settings file; 0 saves one without a clean,
      // and 45000 one with a clean before the current time.
      if (before >= 0) {
        ASSERT_TRUE(first.SaveConfig());
      }
    }
    TConfig config(env);
    config.loadconfig();
    // The clean carries exactly the time that Now gave at the load. A rule that kept only times
    // later than the load would lose it, and NeverClean would still hold after the reload.
    RecordClean(config, L"2024-03-07 12-00-00-000.reg", TCleanKeyInfo{}, 45358.5);
    ASSERT_TRUE(config.SaveConfig());
    TConfig again(env);
    again.loadconfig();
    EXPECT_FALSE(again.NeverClean());
    EXPECT_EQ(again.LastCheckTime, 45358.5);
  }
}

TEST_F(HwcliClean, WithoutABackupNothingIsRemovedAndTheExitCodeSaysSo) {
  std::filesystem::create_directories(dir / "ro");
  // A backup folder below a file cannot be created.
  std::ofstream(dir / "ro" / "file").put('x');
  TCliRequest req = Clean();
  // The folder is replaced after parsing, so the request is valid and the failure comes only when
  // the backup is to be written.
  req.backupDir = W(dir / "ro" / "file" / "Backup");
  std::ostringstream progress, out;
  const TCliCleanResult r = RunClean(req, progress);
  EXPECT_EQ(WriteCleanText(r, out), kExitNoBackup);
  EXPECT_NE(out.str().find("Nothing was removed: The backup folder cannot be created"), std::string::npos) << out.str();
  // The value must survive: without a backup there would be nothing to restore it from.
  EXPECT_TRUE(Exists(L"Tool"));
}

TEST_F(HwcliClean, ScanReport) {
  TCliRequest req;
  std::wstring error;
  const std::wstring file = W(dir / "report.txt");
  ASSERT_TRUE(ParseCommand({L"scan", L"--category", L"SoftwareSection", L"--report", file}, req, error));
  std::ostringstream progress;
  const TCliResult result = RunScan(req.scan, progress);
  ASSERT_TRUE(WriteReport(result, req.reportFile, error)) << Narrow(error);
  Bytes b;
  ASSERT_TRUE(FileSystem().ReadFile(file, b));
  // The file is compared as raw bytes, so the line ends must really be "\r\n".
  const std::string text(b.begin(), b.end());
  EXPECT_TRUE(text.starts_with(std::string(39, '-') + "\r\nSoftware Section - count: 2\r\n")) << text;
  // A finding is listed as key path and value name, then the data as stored, quotes and switch
  // included. The text after the colon is left unchecked.
  EXPECT_NE(text.find("HKEY_CURRENT_USER\\Software\\Planted\\Tool\\Exe \"C:\\Planted\\missing.exe\" /quiet : "),
            std::string::npos)
      << text;
}

TEST(HwcliRestore, RefusesAFileNameThatCannotBeQuoted) {
  std::ostringstream out;
  // The file name goes to the editor between quotes. A quote inside it would end the argument
  // early and turn the rest into further arguments, so the name is refused.
  EXPECT_EQ(RunRestore(L"C:\\a\" & del x.reg", out), kExitFailures);
  EXPECT_NE(out.str().find("cannot be passed"), std::string::npos);
}

}  // namespace
}  // namespace hw::cli
