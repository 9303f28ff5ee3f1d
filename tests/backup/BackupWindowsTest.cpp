// The backup windows' rules without a window: the restore centre's lists,
// buttons, restore by kind with the registration-file preview, removal;
// the full backup window's start, lock question, status and end; the
// backup choice window's restore-point sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>

#include "backup/BackThread.h"
#include "backup/FrmBackupPresenter.h"
#include "backup/FrmBrPresenter.h"
#include "backup/FrmRestorePresenter.h"
#include "backup/RestorePointPort.h"
#include "common/BackupFixture.h"
#include "registry/RegPaths.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/StdFileSystem.h"

namespace hw::test {
namespace {

// The tests play both the user and the form: they call the presenter methods a window would call
// for clicks, selections, timers and worker notices, then read the state the presenter publishes.
// A presenter asks for outside work by setting an action and learns the outcome through a later
// call, so question, answer, action and result must come in that order. Registry, system, restore
// points and messenger are fakes shared through the base fixture, which lets a test change the
// world between two calls. The text below is registry input that switches the registry tools off
// for the current user.
constexpr wchar_t kLocked[] =
    L"[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System]\n"
    L"\"DisableRegistryTools\"=dword:00000001\n";

class BackupWindows : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    // The support check looks for this file; without it even a 10.0 system counts as unsupported
    // and no restore point could be offered.
    fake->AddFile(L"C:\\Windows\\system32\\SRCLIENT.DLL");
    temp.MakeFolder(L"backups\\Backup");
  }
  // A registration file of the cleaner, written `age` minutes before now.
  std::wstring CleanerBackup(const std::wstring& name, int age, std::wstring_view body) {
    // An empty body still gives a file with the editor's header, which is enough for tests that
    // need just a row in the list.
    temp.WriteText(L"backups\\" + name, L"Windows Registry Editor Version 5.00\r\n\r\n" + std::wstring(body),
                   TextEncoding::Utf16Le);
    const auto file = HostPath(temp / (L"backups\\" + name));
    // Moving the time back from the moment of writing fixes the list order: ages 30 and 90 lie an
    // hour apart, whatever the file system's time resolution.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::minutes(age));
    return BackupDir() + name;
  }
  // The path must be set before FormShow, which otherwise falls back to the data folder. The
  // presenter is returned by value, so callers take their reference to State() from their own
  // object.
  TFrmRestorePresenter Centre() {
    TFrmRestorePresenter p;
    p.path = BackupDir();
    p.FormShow(L"C:\\prog");
    return p;
  }
};

TEST_F(BackupWindows, CentreListsFileBackupsNewestFirstAndPointsOldestFirst) {
  CleanerBackup(L"2024-05-01 clean.reg", 30, L"");
  CleanerBackup(L"Backup\\old.reg", 90, L"");   // in "Backup\": listed too
  // Counts are stored under the file name without its extension. This one shows up as 12 in row 1,
  // while old.reg has no entry and shows 0.
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"2024-05-01 clean", 12);
  ASSERT_TRUE(MakeFullBackup(BackupDir(), L"full", {}).ok);   // now: the newest

  TFrmRestorePresenter p = Centre();
  // Held by reference, so the checks below see later changes without fetching the state again.
  const TFrmRestoreState& s = p.State();
  EXPECT_EQ(s.regColumns, (std::vector<TListColumn>{{L"Backup Date", 220}, {L"Backup Type", 150}, {L"Problems", 130}}));
  ASSERT_EQ(s.lstreg.size(), 3u);
  EXPECT_EQ(s.lstreg[0].cells[1], L"Manual bakup");
  EXPECT_EQ(s.lstreg[1].cells[1], L"Automatic backup");
  EXPECT_EQ(s.lstreg[1].cells[2], L"12");
  EXPECT_EQ(s.lstreg[2].cells[2], L"0");
  // The registry rows are ready after FormShow, but the restore points arrive later through
  // OnRestorePointsListed.
  EXPECT_TRUE(s.listingPoints);
  EXPECT_FALSE(s.restoreEnabled);

  p.OnRestorePointsListed({});
  EXPECT_TRUE(p.State().lstsys.empty());
  // The points arrive newest first and are shown the other way round: sequence 8, created at
  // 44000, becomes row 0 and sequence 9, created at 45000, becomes row 1, which carries the hint.
  p.OnRestorePointsListed({{L"newer          ", 0, 100, 9, 45000}, {L"older          ", 0, 100, 8, 44000}});
  ASSERT_EQ(s.lstsys.size(), 2u);
  EXPECT_EQ(s.lstsys[0].cells[1], L"older          ");
  EXPECT_EQ(s.lstsys[0].hint, L"");
  EXPECT_EQ(s.lstsys[1].hint, L"For the security of the system, the last one has been banned from deletion");
  EXPECT_EQ(s.lstreg.size(), 3u);

  p.OnPage(TRestorePage::System);
  // Row 1 is the newest point: it may be restored but not removed.
  p.OnSelect({1});
  EXPECT_TRUE(s.restoreEnabled);
  EXPECT_FALSE(s.removeEnabled);   // the newest point stays
  p.OnSelect({0});
  EXPECT_TRUE(s.removeEnabled);
  // A row chosen on the points page must not count as a choice on the registry page, where the
  // same index means a different backup.
  p.OnPage(TRestorePage::Registry);
  EXPECT_FALSE(s.restoreEnabled);

  TFrmRestorePresenter unset;   // no configured folder: the data folder, created
  unset.FormShow(L"C:\\prog");
  EXPECT_EQ(unset.path, temp / L"appdata\\Hivewarden\\");
  EXPECT_TRUE(FileSystem().IsDirectory(unset.path));
}

TEST_F(BackupWindows, ListerHandsThePointsOverFromItsThread) {
  // Type 13 marks a cancelled operation, which the listing drops, so one of these two points
  // reaches the window.
  points->points = {{L"one", 0, 100, 3, true, 1000}, {L"cancelled", 13, 100, 4, true, 1001}};
  // Declared before the lister, so it is destroyed after it: EndEvent writes to it by reference.
  std::promise<std::vector<TRestorePointInfo>> done;
  TLoadRestorePointThread lister;
  // A plain bool is enough: BeginEvent runs before EndEvent, and get() on the future orders that
  // write before the check below.
  bool began = false;
  // Both callbacks have to be in place before Start, since the thread may call them at once.
  lister.BeginEvent = [&] { began = true; };
  lister.EndEvent = [&](std::vector<TRestorePointInfo> list) { done.set_value(std::move(list)); };
  lister.Start();
  auto result = done.get_future();
  // get() would block without limit if the list never came, so the wait is bounded and checked
  // first.
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto list = result.get();
  EXPECT_TRUE(began);
  ASSERT_EQ(list.size(), 1u);
  // Short descriptions are padded with blanks to fifteen characters: three letters and twelve
  // blanks here.
  EXPECT_EQ(list[0].Description, L"one            ");
  TFrmRestorePresenter p = Centre();
  p.OnRestorePointsListed(list);
  EXPECT_EQ(p.State().lstsys.size(), 1u);
}

TEST_F(BackupWindows, RestoringARegistrationFileShowsWhatItHoldsFirst) {
  // Two keys, the second without values, and two values under the first, one of them the default
  // value written as @. These give the "2 keys and 2 values" of the question.
  CleanerBackup(L"clean.reg", 5,
                L"[HKEY_CURRENT_USER\\Software\\Gone]\r\n\"Path\"=\"C:\\\\x.exe\"\r\n@=dword:00000001\r\n"
                L"[HKEY_CURRENT_USER\\Software\\Gone\\Sub]\r\n");
  TFrmRestorePresenter p = Centre();
  const TFrmRestoreState& s = p.State();
  // Nothing is selected yet, so the click leads to a message and the window stays open.
  p.OnRestoreClicked();
  EXPECT_EQ(s.dialog, Dialog(TDialogKind::Information, L"You should to choose at lest one backup to restore."));
  EXPECT_TRUE(s.visible);

  p.OnSelect({0});
  p.OnRestoreClicked();
  EXPECT_EQ(s.dialog.kind, TDialogKind::YesNo);
  EXPECT_EQ(s.dialog.text, L"This backup puts back 2 keys and 2 values (listed below). Restore them now?");
  // Keys are listed without their brackets and values are indented by four blanks. The value text
  // keeps the file's escaping, so the backslash in the path stays doubled.
  EXPECT_EQ(s.preview.lines, (std::vector<std::wstring>{L"HKEY_CURRENT_USER\\Software\\Gone",
                                                         L"    \"Path\"=\"C:\\\\x.exe\"", L"    @=dword:00000001",
                                                         L"HKEY_CURRENT_USER\\Software\\Gone\\Sub"}));
  p.OnDialogAnswer(false);
  EXPECT_TRUE(s.visible);
  EXPECT_EQ(s.action, TRestoreAction::None);

  // An import that did not put the keys back says why and keeps the centre.
  p.OnRestoreClicked();
  // A yes does not import anything by itself. It sets the action and the file; the owner of the
  // presenter does the import and reports back through OnRegFileImportFailed or OnRegFileImported.
  p.OnDialogAnswer(true);
  ASSERT_EQ(s.action, TRestoreAction::ImportRegFile);
  p.OnRegFileImportFailed(L"HKEY_CURRENT_USER\\Software\\Gone was not restored.");
  EXPECT_EQ(s.dialog, Dialog(TDialogKind::Error, L"HKEY_CURRENT_USER\\Software\\Gone was not restored."));
  EXPECT_TRUE(s.visible);
  EXPECT_FALSE(s.closed);
  EXPECT_EQ(s.action, TRestoreAction::None);

  // The selection outlives the failed import, so a second try needs no new OnSelect.
  p.OnRestoreClicked();
  p.OnDialogAnswer(true);
  EXPECT_EQ(s.action, TRestoreAction::ImportRegFile);
  EXPECT_EQ(s.actionFile, BackupDir() + L"clean.reg");
  p.OnRegFileImported();
  EXPECT_EQ(s.dialog, Dialog(TDialogKind::Information, L"Restore Complete"));
  EXPECT_TRUE(s.closed);
}

TEST_F(BackupWindows, RestoreByKindAndItsFailures) {
  const std::wstring gone = CleanerBackup(L"gone.reg", 5, L"");
  ASSERT_TRUE(MakeFullBackup(BackupDir(), L"full", {}).ok);
  TFrmRestorePresenter p = Centre();
  // The sequence number is wider than 32 bits, to show that the presenter hands it on whole.
  p.OnRestorePointsListed({{L"point          ", 0, 100, 0x100000007ll, 1000}});
  const TFrmRestoreState& s = p.State();
  ASSERT_EQ(s.lstreg.size(), 2u);

  p.OnSelect({0});   // the full backup, newest
  p.OnRestoreClicked();
  // A full backup gets no question here: the click sets the action at once and the full backup
  // window takes over.
  EXPECT_EQ(s.action, TRestoreAction::OpenFullRestore);
  EXPECT_EQ(s.actionFile, BackupDir() + L"full.rbk");

  // The file goes after the list was built, so its row is still there and the click itself has to
  // notice that the file is missing.
  FileSystem().DeleteFile(gone);
  p.OnSelect({1});
  p.OnRestoreClicked();
  EXPECT_EQ(s.dialog, Dialog(TDialogKind::Error, L"File not find, please try again!"));

  p.OnPage(TRestorePage::System);
  p.OnSelect({0});
  p.OnRestoreClicked();
  EXPECT_EQ(s.dialog.text, L"You must reboot your computer for system restore. Do you want to start restore now?");
  p.OnDialogAnswer(false);
  EXPECT_TRUE(s.visible);
  // The refusal kept the page and the selection, so the same click asks again.
  p.OnRestoreClicked();
  p.OnDialogAnswer(true);
  EXPECT_EQ(s.action, TRestoreAction::StartSysRestore);
  EXPECT_EQ(s.busyText, L"Preparing to restore the system...");
  EXPECT_EQ(s.actionSequence, 0x100000007ll);
  // A code other than 0 is shown with its number. The 0 that follows moves the same presenter on
  // to the reboot, so an earlier failure does not block a later success.
  p.OnSysRestoreResult(-1);
  EXPECT_EQ(s.dialog, Dialog(TDialogKind::PlainBox, L"Can not restore your PC from this restore point, error message:-1"));
  p.OnSysRestoreResult(0);
  EXPECT_EQ(s.action, TRestoreAction::Reboot);
}

TEST_F(BackupWindows, RemovingFilesTakesTheirCountsAndPointsKeepFailures) {
  // The ages fix the rows: 10, 20 and 30 minutes put first-clean in row 0, second-clean in row 1
  // and kept-clean in row 2.
  const std::wstring a = CleanerBackup(L"first-clean.reg", 10, L"");
  const std::wstring b = CleanerBackup(L"second-clean.reg", 20, L"");
  CleanerBackup(L"kept-clean.reg", 30, L"");
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"first-clean", 1);
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"second-clean", 2);
  Config().MemCfgFile.WriteInteger(L"RestoreData", L"kept-clean", 3);
  TFrmRestorePresenter p = Centre();
  const TFrmRestoreState& s = p.State();
  FileSystem().DeleteFile(b);   // already gone: only its row and count go
  p.OnSelect({0, 1});
  p.OnRemoveClicked();
  EXPECT_EQ(s.dialog.text, L"Do you want to remove the selected backup?");
  p.OnDialogAnswer(true);
  ASSERT_EQ(s.lstreg.size(), 1u);
  EXPECT_EQ(s.lstreg[0].cells[2], L"3");
  EXPECT_FALSE(FileSystem().Exists(a));
  // The default of -1 tells a removed entry from a stored count.
  EXPECT_EQ(Config().MemCfgFile.ReadInteger(L"RestoreData", L"first-clean", -1), -1);
  EXPECT_EQ(Config().MemCfgFile.ReadInteger(L"RestoreData", L"second-clean", -1), -1);
  EXPECT_EQ(Config().MemCfgFile.ReadInteger(L"RestoreData", L"kept-clean", -1), 3);

  // The fake knows sequence 5 alone, so removing 77 fails although the window lists it.
  points->points = {{L"known", 0, 100, 5, true, 1000}};
  // Rows follow the creation time, not the sequence number: 77 was created at 900 and comes first,
  // 5 at 1000 second. The newest is left out of the selection because it may not be removed.
  p.OnRestorePointsListed({{L"unknown        ", 0, 100, 77, 900}, {L"known          ", 0, 100, 5, 1000},
                           {L"newest         ", 0, 100, 6, 2000}});
  p.OnPage(TRestorePage::System);
  p.OnSelect({0, 1});
  p.OnRemoveClicked();
  EXPECT_EQ(s.dialog.text, L"Do you want to remove the selected system restore point?");
  // Row 0 fails and row 1 still has to be removed, so one failure does not end the run; its
  // message is shown afterwards.
  p.OnDialogAnswer(true);
  EXPECT_EQ(s.dialog, Dialog(TDialogKind::Error,
                             L"Can not remove the restore point, error message: The sequence number is invalid."));
  ASSERT_EQ(s.lstsys.size(), 2u);   // the unknown one stays, the known one went
  EXPECT_EQ(s.lstsys[0].cells[1], L"unknown        ");
  EXPECT_TRUE(points->points.empty());
}

TEST_F(BackupWindows, FullBackupWindowRunsTheWorkerAndClosesAtItsEnd) {
  TFrm_brPresenter w;
  w.FileName = L"named";
  // 42 stands in for the window handle and comes back as the target of the worker's messages
  // below.
  w.FormShow(42, L"C:\\prog");
  EXPECT_EQ(w.path, temp / L"appdata\\Hivewarden\\backup\\");
  EXPECT_EQ(w.State().caption, L"Backup And Restore");
  EXPECT_EQ(w.State().title, L"Backup the registry");
  // FormShow just arms the timer; the worker starts from OnTimer.
  EXPECT_FALSE(w.Act);
  EXPECT_TRUE(w.State().timerRunning);
  w.OnTimer();
  EXPECT_TRUE(w.State().busyCursor);
  ASSERT_TRUE(WaitBackThread(30000));
  // The recording messenger keeps the worker's messages instead of delivering them, so the test
  // passes the notices on by hand. The worker has ended by now, which is why its last status and
  // 100 are read.
  w.OnNotice(3024, 3027);
  EXPECT_EQ(w.State().status, L"Compressing...");
  EXPECT_EQ(w.State().progress, 100);
  for (const auto& m : messenger->Messages()) EXPECT_EQ(m.window, 42u);
  w.OnNotice(2024, 0);
  EXPECT_TRUE(w.State().closed);
  EXPECT_EQ(w.State().dialog.kind, TDialogKind::None);
  EXPECT_TRUE(FileSystem().Exists(w.path + L"named.rbk"));

  TFrm_brPresenter r;   // a restore of a missing archive: its error is shown, then the window closes
  // Bak chooses the direction: cleared before FormShow, it changes the title and makes OnTimer
  // start a restore of FileName.
  r.Bak = false;
  r.FileName = BackupDir() + L"missing.rbk";
  r.FormShow(43, L"C:\\prog");
  EXPECT_EQ(r.State().title, L"Restore the registry");
  r.OnTimer();
  ASSERT_TRUE(WaitBackThread(30000));
  r.OnNotice(2024, 0);
  EXPECT_EQ(r.State().dialog.kind, TDialogKind::PlainBox);
  EXPECT_NE(r.State().dialog.text.find(L"missing.rbk"), std::wstring::npos);
  EXPECT_TRUE(imported.empty());
}

TEST_F(BackupWindows, LockedEditorAsksFirst) {
  registry->Load(kLocked);
  TFrm_brPresenter w;
  w.FormShow(42, L"C:\\prog");
  w.OnTimer();
  EXPECT_EQ(w.State().dialog.text, L"Your regeditor has been disabled, do you want to unlock the regeditor?");
  w.OnUnlockAnswer(false);
  EXPECT_TRUE(w.State().closed);
  // After a refusal no command may have been run, so the question has to come before the worker
  // starts.
  EXPECT_TRUE(fake->ranCommands.empty());

  // The refusal left the registry locked, so this second window is asked the same question without
  // loading the lock again.
  TFrm_brPresenter u;
  u.FileName = L"unlocked";
  u.FormShow(42, L"C:\\prog");
  u.OnTimer();
  // A yes first lifts the lock and then starts the backup, without another timer tick.
  u.OnUnlockAnswer(true);
  EXPECT_FALSE(IsRegEditDisabled());
  ASSERT_TRUE(WaitBackThread(30000));
  u.OnNotice(2024, 0);
  EXPECT_TRUE(FileSystem().Exists(u.path + L"unlocked.rbk"));

  // The yes above removed the lock, so it is loaded again for the choice window. There a refusal
  // keeps the window open, while the full backup window closes.
  registry->Load(kLocked);
  TFrmBackupPresenter choice;
  choice.FormShow();
  choice.OnFullBackupClicked();
  EXPECT_EQ(choice.State().dialog.kind, TDialogKind::YesNo);
  choice.OnDialogAnswer(false);
  EXPECT_FALSE(choice.State().closed);
  EXPECT_EQ(choice.State().action, TBackupChoiceAction::None);
}

TEST_F(BackupWindows, BackupChoiceRestorePointSequence) {
  TFrmBackupPresenter c;
  c.FormShow();
  EXPECT_EQ(c.State().btnsys, L"Create system restore point");
  c.OnFullBackupClicked();
  EXPECT_EQ(c.State().action, TBackupChoiceAction::OpenFullBackup);
  // The choice window proposes a name of its own for the full backup.
  EXPECT_FALSE(c.State().backupName.empty());

  points->enabled = false;
  c.OnRestorePointClicked();
  EXPECT_EQ(c.State().dialog.text, L"System Restore is disabled. Do you want to enable system restore?");
  c.OnDialogAnswer(false);
  EXPECT_TRUE(c.State().visible);
  c.OnRestorePointClicked();
  // The yes leads to the same action as creating a point; switching System Restore on is left to
  // the worker, which does it before it creates the point.
  c.OnDialogAnswer(true);
  EXPECT_EQ(c.State().action, TBackupChoiceAction::StartRestorePoint);
  EXPECT_EQ(c.State().busyText, L"Creating a system restore point...");
  c.OnRestorePointResult(-1);
  EXPECT_EQ(c.State().dialog, Dialog(TDialogKind::ErrorHint, L"Failure to create restore point.Error Message: -1",
                                     L"Click here to fix it."));
  // The failure above did not end the window's work: a later 0 still reports success and closes
  // it.
  c.OnRestorePointResult(0);
  EXPECT_EQ(c.State().dialog, Dialog(TDialogKind::Information, L"The restore point is created."));
  EXPECT_TRUE(c.State().closed);

  // Version 5.0 is refused even though SRCLIENT.DLL is present.
  fake->version = OsVersion{true, 5, 0, 0};
  TFrmBackupPresenter old;
  old.FormShow();
  old.OnRestorePointClicked();
  EXPECT_EQ(old.State().dialog, Dialog(TDialogKind::Information, L"The feature is not supported on this operating system."));
}

}  // namespace
}  // namespace hw::test
