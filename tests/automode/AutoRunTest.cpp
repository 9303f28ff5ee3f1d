// The unattended run without a window: a registration-file fixture in the
// memory registry, the user's settings in a temporary data folder, and the
// notices of the real scanner and cleaner handed to the run as the form
// hands them.
#include <gtest/gtest.h>

#include "cleaner/CleanerFacade.h"
#include "cleaner/CleanRecord.h"
#include "registry/OrvaRegistry.h"
#include "registry/RegFileReader.h"
#include "registry/UserList.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ConfigBinding.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/ScannerFacade.h"
#include "schedule/AutoRun.h"
#include "shell/ConfigFixture.h"
#include "shell/RecordingMessenger.h"
#include "shell/Text.h"

using namespace hw;

namespace {

TEST(AutoRunArgs, CheckTypeFromTheArgumentAfterTheSwitch) {
  struct Case {
    std::vector<std::wstring> args;
    TCheckType want;
  };
  const Case cases[] = {
      {{L"hw.exe", L"-a"}, ctSafe},
      {{L"hw.exe", L"-a", L"all"}, ctAll},
      {{L"hw.exe", L"-A", L"-ALL"}, ctAll},
      {{L"hw.exe", L"a", L"All"}, ctAll},
      {{L"hw.exe", L"-a", L"--all"}, ctSafe},
      {{L"hw.exe", L"-a", L"x", L"all"}, ctSafe},
      {{L"hw.exe", L"all", L"-a"}, ctSafe},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckTypeFromArgs(c.args), c.want) << Narrow(c.args.back());
}

TEST(AutoRunCategories, NoneTickedTakesTheRecommendedOnes) {
  TCheckTypeManager table;
  for (int i = 0; i < table.GetCount(); ++i) table.GetEntry(i).Checked = false;
  SelectAutoRunCategories(table);
  for (int i = 0; i < table.GetCount(); ++i)
    EXPECT_EQ(table.GetEntry(i).Checked, i != _IEUrl && i != _EMPTY) << i;

  // A choice of the user's own is kept, even a single not recommended one.
  for (int i = 0; i < table.GetCount(); ++i) table.GetEntry(i).Checked = i == _EMPTY;
  SelectAutoRunCategories(table);
  EXPECT_EQ(table.GetCheckedCount(), 1);
  EXPECT_TRUE(table.GetEntry(_EMPTY).Checked);
}

TEST(AutoRunNotice, FullScreenWhenOneWindowHoldsAllFourCorners) {
  struct Case {
    WindowHandle corners[4];
    bool want;
  };
  const Case cases[] = {
      {{7, 7, 7, 7}, true},
      {{7, 7, 7, 8}, false},
      {{0, 0, 0, 0}, false},   // no window answered
      {{7, 0, 7, 7}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CoversWholeScreen(c.corners), c.want);
}

constexpr WindowHandle kForm = 77;
constexpr TDateTime kCleanTime = 45400.25;

// Start-up entries: a program that is gone, one on a drive that is not
// plugged in now, and one that is there.
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kFixture[] =
    L"Windows Registry Editor Version 5.00\r\n\r\n"
    L"[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
    L"\"Gone\"=\"\\\"C:\\\\Planted\\\\gone.exe\\\" /min\"\r\n"
    L"\"Usb\"=\"Q:\\\\Tools\\\\usbtool.exe\"\r\n"
    L"\"Here\"=\"C:\\\\Apps\\\\here.exe\"\r\n";

class AutoRunFlow : public hwtest::ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    SystemFlags f;
    f.isAdmin = true;
    f.isWin64 = true;
    f.major = 10;
    SetFlags(f);
    UserList() = {TUserInfo{true, L"alice", L"S-1-5-21-1-2-3-1001", L"C:\\Users\\alice", true}};
    SetCurrentUserName(L"alice");
    CreateEnvironmentStrings();
    sys->AddFile(L"C:\\Apps\\here.exe");
    ASSERT_TRUE(ImportRegText(*reg, kFixture).Ok());
    messenger = std::make_shared<RecordingMessenger>();
    SetMessenger(messenger);
    // Only the start-up category, as the user ticked it.
    WriteConfig(L"[Clean]\r\nTotalErr=5\r\n[Type]\r\n" + TypeSection(L"StartupProgram"));
  }
  void TearDown() override {
    WaitForCleaner();
    FreeCleaner();
    FreeScanner();
    SetMessenger(nullptr);
    ClearEnvironmentStrings();
    ConfigFixture::TearDown();
  }
  static std::wstring TypeSection(std::wstring_view ticked) {
    std::wstring s;
    TCheckTypeManager t;
    for (int i = 0; i < t.GetCount(); ++i)
      s += t.GetEntry(i).Section + (t.GetEntry(i).Section == ticked ? L"=1\r\n" : L"=0\r\n");
    return s;
  }

  // Loads the settings as the form does and runs until the run's last answer.
  TAutoStep Run(TCheckType type, std::function<void(TConfig&)> adjust = nullptr) {
    flags = std::make_unique<TCheckTypeFlags>(table);
    config = std::make_unique<TConfig>(env, flags.get());
    config->loadconfig();
    if (adjust) adjust(*config);
    run = std::make_unique<TAutoRun>(*config, table, type, kForm, [] { return kCleanTime; });
    TAutoStep last = TAutoStep::Wait;
    messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
      EXPECT_EQ(m.window, kForm);
      const TAutoStep step = m.message == notice::kScanner ? run->OnScanNotice(m.wParam) : run->OnCleanNotice(m.wParam);
      if (step != TAutoStep::Wait) last = step;
      if (m.message == notice::kCleaner && m.wParam == notice::kCleanStarted) cleaningHint = run->Hint();
      return 0;
    };
    EXPECT_TRUE(run->Start());
    Scanner()->WaitForWorker();
    WaitForCleaner();
    messenger->handler = nullptr;
    return last;
  }
  static bool RunValue(const wchar_t* name) {
    TOrvaRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER_);
    return r.OpenKeyReadOnly(kRunKey) && r.ValueExists(name);
  }

  TCheckTypeManager table;
  std::unique_ptr<TCheckTypeFlags> flags;
  std::unique_ptr<TConfig> config;
  std::unique_ptr<TAutoRun> run;
  std::shared_ptr<RecordingMessenger> messenger;
  std::wstring cleaningHint;
};

TEST_F(AutoRunFlow, SafeModeRemovesOnlySafeEntriesAndRecordsTheClean) {
  EXPECT_EQ(Run(ctSafe), TAutoStep::ShowNotice);
  EXPECT_FALSE(RunValue(L"Gone"));
  EXPECT_TRUE(RunValue(L"Usb"));    // an unplugged drive is not safe to fix
  EXPECT_TRUE(RunValue(L"Here"));
  EXPECT_EQ(run->NoticeTotal(), 1);
  EXPECT_EQ(run->NoticeCleaned(), 1);
  EXPECT_EQ(cleaningHint, L"Cleaning..");
  EXPECT_FALSE(run->Animate());

  const std::wstring backup = GetCleanBackupPath();
  ASSERT_FALSE(backup.empty());
  EXPECT_TRUE(FileSystem().Exists(backup));
  // Recorded in memory and on disk at once, for the restore centre.
  EXPECT_EQ(config->LastCheckTime, kCleanTime);
  EXPECT_EQ(config->TotalErrors, 6);
  const TMemIniFile onDisk = ReadConfig();
  EXPECT_EQ(onDisk.ReadSection(kRestoreDataSection), std::vector<std::wstring>{GetCleanBackupFile()});
  EXPECT_EQ(onDisk.ReadInteger(kRestoreDataSection, GetCleanBackupFile(), 0), 1);

  // The backup brings the entry back.
  ASSERT_TRUE(LoadRegFile(*reg, backup).Ok());
  EXPECT_TRUE(RunValue(L"Gone"));
}

TEST_F(AutoRunFlow, AllModeAlsoRemovesWhatIsNotSafe) {
  EXPECT_EQ(Run(ctAll), TAutoStep::ShowNotice);
  EXPECT_FALSE(RunValue(L"Gone"));
  EXPECT_FALSE(RunValue(L"Usb"));
  EXPECT_TRUE(RunValue(L"Here"));
  EXPECT_EQ(run->NoticeTotal(), 2);
  EXPECT_EQ(run->NoticeCleaned(), 2);
}

TEST_F(AutoRunFlow, NothingToCleanEndsWithoutBackupOrRecord) {
  {
    TOrvaRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER_);
    ASSERT_TRUE(r.OpenKey(kRunKey, false) && r.DeleteValue(L"Gone"));
  }
  EXPECT_EQ(Run(ctSafe), TAutoStep::Close);   // the unplugged drive's entry is found but not ticked
  EXPECT_EQ(run->Entries().size(), 1u);
  EXPECT_EQ(Cleaner(), nullptr);
  EXPECT_EQ(config->LastCheckTime, 0);
  EXPECT_FALSE(ReadConfig().SectionExists(kRestoreDataSection));
}

TEST_F(AutoRunFlow, FailedBackupRemovesNothingAndRecordsNothing) {
  dir.Write(L"blocker", Bytes{'x'});
  const std::wstring blocked = dir / L"blocker\\Backup\\";
  EXPECT_EQ(Run(ctAll, [&](TConfig& c) { c.BackupDir = blocked; }), TAutoStep::ShowNotice);
  EXPECT_FALSE(run->BackupError().empty());
  EXPECT_TRUE(RunValue(L"Gone"));
  EXPECT_TRUE(RunValue(L"Usb"));
  // The notice does not claim a clean that did not happen.
  EXPECT_EQ(run->NoticeTotal(), 2);
  EXPECT_EQ(run->NoticeCleaned(), 0);
  EXPECT_EQ(config->LastCheckTime, 0);
  EXPECT_EQ(config->TotalErrors, 5);
  EXPECT_FALSE(config->MemCfgFile.SectionExists(kRestoreDataSection));
}

}  // namespace
