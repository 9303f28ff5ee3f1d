// The backup windows driven for real under Wine: the restore centre with
// a cleaner backup made by hwcli (listed with its date and count, previewed,
// put back, removed with its record), a full backup restored through its
// window, Wine's restore point on its own page,
// the full backup window with its progress and a Cancel that leaves no
// archive, and the backup choice window's restore point behind the busy hint.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "WindowTestSupport.h"
#include "backup/BackThread.h"
#include "backup/RestorePointPort.h"
#include "backup/win32/Win32RestorePoints.h"
#include "cleaner/CleanRecord.h"
#include "registry/RegHelpers.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"
#include "shell/zip/ZipWriter.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uBusyHint.h"
#include "ui/uFrmBackup.h"
#include "ui/uFrmBr.h"
#include "ui/uFrmRestore.h"
#include "ui/uMain.h"
#include "ui/uRestorePreview.h"

namespace {

using hwtest::Pump;
using hwtest::PumpUntil;
using hwtest::WindowText;

// TearDown deletes the whole tree above this key, so a test that stops halfway leaves no entry in
// the user's registry.
constexpr wchar_t kProbeKey[] = L"Software\\HwCentreProbe\\Tool";
// The quotes, the backslashes and the argument must all survive the trip through the .reg file;
// the test compares the restored value with this text exactly.
constexpr wchar_t kProbeData[] = L"\"C:\\HwCentreProbe\\missing.exe\" /quiet";

// Text beyond 255 characters is cut off, which is ample for dates, kinds and counts.
std::wstring ListText(HWND list, int row, int column) {
  wchar_t text[256] = {};
  ListView_GetItemText(list, row, column, text, 256);
  return text;
}

// Changing the state by message makes the list notify its parent with LVN_ITEMCHANGED, as a real
// selection does.
void SelectRow(HWND list, int row) { ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }

// Runs hwcli.exe (beside this test program) and answers its exit code.
DWORD RunHwcli(const std::wstring& arguments) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe(self);
  exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"hwcli.exe";
  std::wstring line = L"\"" + exe + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // The child can use this handle for its output only if it is inheritable and CreateProcessW is
  // told to inherit handles; both are needed.
  SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
  // constant.
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(nul);
    // Far above the exit codes a caller accepts, so a program that did not start fails the test
    // there.
    return 0xFFFFFFFF;
  }
  // The result of the wait is not looked at. After five minutes without an end, the exit code
  // reads as STILL_ACTIVE (259), which callers reject as well.
  WaitForSingleObject(pi.hProcess, 300000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(nul);
  return code;
}

class BackupWindows : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    // A quit left by an earlier window would end the modal loops at once.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    // The last eight digits of the clock keep the folders of separate runs apart: 123456789012
    // gives 56789012.
    const auto stamp = std::to_wstring(std::chrono::steady_clock::now().time_since_epoch().count() % 100000000);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The closing backslash matters, because file names are appended to dir directly.
    dir = std::wstring(temp) + L"hw-backup-windows-" + stamp + L"\\";
    ASSERT_TRUE(hw::FileSystem().CreateDirectories(dir));
  }
  void TearDown() override {
    // The backup thread may still be writing into the folder, so it has to end before the files
    // are deleted.
    hw::WaitBackThread(300000);
    hw::ForgetBackThread();
    // Clears the files directly in the folder first, since RemoveDirectoryW removes only an empty
    // one.
    for (const hw::FileEntry& e : hw::FileSystem().List(dir)) hw::FileSystem().DeleteFile(dir + e.name);
    RemoveDirectoryW(dir.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\HwCentreProbe");
    // A test may have installed the real restore points or its own; the fake keeps the next test
    // away from them.
    hw::SetRestorePoints(std::make_shared<hw::FakeRestorePoints>());
    hw::SetConfig(nullptr);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
  }
  // The program's configuration as the window finds it (hwcli writes the same file).
  void LoadConfig() {
    // Reads the file as it stands now, so it has to be called after hwcli has ended or the new
    // record is missing.
    auto config = std::make_shared<hw::TConfig>(hw::ui::ProgramEnvironment());
    config->loadconfig();
    hw::SetConfig(config);
  }
  // False when either the key or its value is missing. The caller's data is touched only if the
  // key could be opened.
  bool ProbePresent(std::wstring* data = nullptr) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProbeKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    wchar_t buf[256] = {};
    DWORD size = sizeof buf, type = 0;
    const bool ok = RegQueryValueExW(k, L"Exe", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS;
    RegCloseKey(k);
    if (data) *data = buf;
    return ok;
  }
  std::vector<std::wstring> Files(const wchar_t* extension) {
    std::vector<std::wstring> out;
    // Compares the last four characters without regard to case, so it works only for extensions
    // such as ".reg" that are four long with the dot.
    for (const hw::FileEntry& e : hw::FileSystem().List(dir))
      if (!e.isDirectory && e.name.size() > 4 && _wcsicmp(e.name.c_str() + e.name.size() - 4, extension) == 0)
        out.push_back(e.name);
    return out;
  }
  std::wstring dir;
};

TEST_F(BackupWindows, RestoreCentreListsPreviewsRestoresAndRemovesACleanerBackup) {
  hw::SetRestorePoints(std::make_shared<hw::Win32RestorePoints>());
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProbeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), 0);
  // The size is in bytes and includes the closing null, as REG_SZ data requires.
  RegSetValueExW(k, L"Exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(kProbeData), sizeof kProbeData);
  RegCloseKey(k);
  // The last backslash is taken off dir, because a backslash right before the closing quote would
  // be read as an escaped quote and spoil the argument.
  const DWORD rc = RunHwcli(L"clean --category SoftwareSection --backup-dir \"" + dir.substr(0, dir.size() - 1) + L"\"");
  ASSERT_LE(rc, 1u);
  // The entry must really be gone, or finding it after the restore would prove nothing.
  ASSERT_FALSE(ProbePresent()) << "hwcli did not clean the planted entry";
  const auto regs = Files(L".reg");
  ASSERT_EQ(regs.size(), 1u);
  LoadConfig();
  const std::wstring record = hw::RestoreDataKey(regs[0]);
  // The default is 0, so a count of at least 1 shows that hwcli did write a record for this file.
  const int count = hw::Config().MemCfgFile.ReadInteger(hw::kRestoreDataSection, record, 0);
  ASSERT_GE(count, 1);

  auto centre = std::make_unique<hw::TFrmRestore>();
  // The folder has to be set before Open, which fills the backup list from it.
  centre->Presenter().path = dir;
  ASSERT_TRUE(centre->Open(nullptr));
  HWND h = centre->Handle();
  EXPECT_EQ(WindowText(h), L"Restore Centre");
  HWND lstreg = hw::ui::FindControl(h, L"lstreg"), lstsys = hw::ui::FindControl(h, L"lstsys");
  HWND restore = hw::ui::FindControl(h, L"btnrestore"), remove = hw::ui::FindControl(h, L"btnremove");
  // The restore points are listed after Open has returned, so the window must keep handling
  // messages until that is done.
  ASSERT_TRUE(PumpUntil([&] { return !centre->Presenter().State().listingPoints; }, 60000));
  Pump(100);

  // The backup with its date (written just now) and the count hwcli recorded.
  ASSERT_EQ(ListView_GetItemCount(lstreg), 1);
  // A list row carries the index of its record, so the lookup goes through the row and does not
  // assume that both are in the same order.
  const hw::TRestoreData& row = centre->Presenter().Rows()[centre->Presenter().State().lstreg[0].record];
  // Times are counted in days, so 10.0 / 1440 is ten minutes.
  EXPECT_LT(std::abs(row.CreateTime - hw::NowLocal()), 10.0 / 1440);
  EXPECT_EQ(ListText(lstreg, 0, 0), hw::DateTimeToText(row.CreateTime));
  EXPECT_EQ(ListText(lstreg, 0, 1), L"Automatic backup");
  EXPECT_EQ(ListText(lstreg, 0, 2), std::to_wstring(count));
  EXPECT_TRUE(IsWindowVisible(lstreg));
  // Nothing is selected yet, so both buttons are off.
  EXPECT_FALSE(IsWindowEnabled(restore));
  EXPECT_FALSE(IsWindowEnabled(remove));

  // Wine's one restore point: listed on its page, and being the newest it
  // cannot be removed.
  SendMessageW(hw::ui::FindControl(h, L"btnSysBK"), BM_CLICK, 0, 0);
  EXPECT_TRUE(IsWindowVisible(lstsys));
  EXPECT_FALSE(IsWindowVisible(lstreg));
  ASSERT_EQ(ListView_GetItemCount(lstsys), 1);
  SelectRow(lstsys, 0);
  EXPECT_TRUE(IsWindowEnabled(restore));
  EXPECT_FALSE(IsWindowEnabled(remove));
  EXPECT_EQ(centre->Presenter().State().lstsys[0].hint,
            L"For the security of the system, the last one has been banned from deletion");
  SendMessageW(hw::ui::FindControl(h, L"btnRegBk"), BM_CLICK, 0, 0);
  EXPECT_TRUE(IsWindowVisible(lstreg));

  // Restore: the preview names the key, Yes puts it back, "Restore Complete" ends it.
  SelectRow(lstreg, 0);
  EXPECT_TRUE(IsWindowEnabled(restore));
  EXPECT_TRUE(IsWindowEnabled(remove));
  std::wstring question, lines, completeText;
  // Set up before the click, because SendMessageW does not return until the preview and the box
  // after it have closed. For the same reason the watch for the message box is set up inside,
  // before Yes is pressed.
  hwtest::WhenWindowAppears(hw::kRestorePreviewWindowClass, [&](HWND preview) {
    question = WindowText(hw::ui::FindControl(preview, L"lblquestion"));
    HWND memo = hw::ui::FindControl(preview, L"memlines");
    // One character more for the closing null that GetWindowTextW writes; taking text.c_str()
    // afterwards drops it again.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(memo)) + 1, L'\0');
    GetWindowTextW(memo, text.data(), static_cast<int>(text.size()));
    lines = text.c_str();
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
      completeText = WindowText(hw::ui::FindControl(box, L"lblmessage"));
      SendMessageW(hw::ui::FindControl(box, L"btnok"), BM_CLICK, 0, 0);
    });
    SendMessageW(hw::ui::FindControl(preview, L"btnyes"), BM_CLICK, 0, 0);
  });
  SendMessageW(restore, BM_CLICK, 0, 0);
  EXPECT_NE(question.find(L"puts back"), std::wstring::npos) << hw::Narrow(question);
  EXPECT_NE(lines.find(L"HKEY_CURRENT_USER\\Software\\HwCentreProbe\\Tool"), std::wstring::npos) << hw::Narrow(lines);
  EXPECT_NE(lines.find(L"\"Exe\"="), std::wstring::npos);
  EXPECT_EQ(completeText, L"Restore Complete");
  // The centre closes itself after a restore, so the next part has to build a new one.
  EXPECT_TRUE(centre->Ended());
  std::wstring data;
  ASSERT_TRUE(ProbePresent(&data));
  EXPECT_EQ(data, kProbeData);
  centre.reset();

  // A full backup, newer, comes first; restoring it runs the full backup
  // window, which imports the archive's one entry.
  {
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\HwCentreProbe\\Full]\r\n\"v\"=\"from the archive\"\r\n";
    // The writer is gone at the end of this block, before the window opens the archive.
    hw::zip::TZipWriter zip(dir + L"small.rbk");
    ASSERT_TRUE(zip.AddBytes(L"FullReg.rbk", text));
    ASSERT_TRUE(zip.Commit());
  }
  centre = std::make_unique<hw::TFrmRestore>();
  centre->Presenter().path = dir;
  ASSERT_TRUE(centre->Open(nullptr));
  h = centre->Handle();
  lstreg = hw::ui::FindControl(h, L"lstreg");
  // No wait is needed here: Open has already filled the backup list, and the restore points are
  // not used in this part.
  ASSERT_EQ(ListView_GetItemCount(lstreg), 2);
  EXPECT_EQ(ListText(lstreg, 0, 1), L"Manual bakup");
  // Nobody recorded a count for this archive, which the test made by hand, so it shows 0.
  EXPECT_EQ(ListText(lstreg, 0, 2), L"0");
  EXPECT_EQ(ListText(lstreg, 1, 1), L"Automatic backup");
  SelectRow(lstreg, 0);
  std::wstring brCaption;
  // This only reads the caption and presses nothing: the window does its restore and closes
  // without help.
  hwtest::WhenWindowAppears(hw::kFrmBrWindowClass, [&](HWND br) { brCaption = WindowText(br); });
  SendMessageW(hw::ui::FindControl(h, L"btnrestore"), BM_CLICK, 0, 0);
  EXPECT_EQ(brCaption, L"Restore the registry");
  EXPECT_TRUE(centre->Ended());
  HKEY full;
  // The key exists only in the archive, so finding it proves the import.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\HwCentreProbe\\Full", 0, KEY_READ, &full), 0);
  RegCloseKey(full);
  // Leaves the cleaner backup as the only row for the removal below.
  hw::FileSystem().DeleteFile(dir + L"small.rbk");
  centre.reset();

  // Remove: the file and its record go.
  centre = std::make_unique<hw::TFrmRestore>();
  centre->Presenter().path = dir;
  ASSERT_TRUE(centre->Open(nullptr));
  h = centre->Handle();
  lstreg = hw::ui::FindControl(h, L"lstreg");
  ASSERT_EQ(ListView_GetItemCount(lstreg), 1);
  SelectRow(lstreg, 0);
  std::wstring asked;
  hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
    asked = WindowText(hw::ui::FindControl(box, L"lblmessage"));
    SendMessageW(hw::ui::FindControl(box, L"btnyes"), BM_CLICK, 0, 0);
  });
  SendMessageW(hw::ui::FindControl(h, L"btnremove"), BM_CLICK, 0, 0);
  EXPECT_EQ(asked, L"Do you want to remove the selected backup?");
  EXPECT_EQ(ListView_GetItemCount(lstreg), 0);
  EXPECT_TRUE(Files(L".reg").empty());
  // The default of -1 comes back, so the record itself is gone and not just set to 0.
  EXPECT_EQ(hw::Config().MemCfgFile.ReadInteger(hw::kRestoreDataSection, record, -1), -1);
  EXPECT_FALSE(IsWindowEnabled(hw::ui::FindControl(h, L"btnremove")));
  centre.reset();
}

TEST_F(BackupWindows, FullBackupShowsProgressAndCancelLeavesNoArchive) {
  // A whole backup: the status line during the export, the bar at 100 after packing.
  std::wstring during;
  hwtest::WhenWindowAppears(hw::kFrmBrWindowClass, [&](HWND w) {
    // The first text that is not empty is kept, which catches the status at the start of the
    // export before later steps replace it.
    PumpUntil([&] { return !(during = WindowText(hw::ui::FindControl(w, L"lblstatus"))).empty(); }, 60000);
  });
  {
    hw::TFrm_br br;
    // The presenter must be filled in before Run, which starts the backup. The name has no
    // extension; the archive gets .rbk by itself.
    br.Presenter().path = dir;
    br.Presenter().FileName = L"window-full";
    br.Presenter().Bak = true;
    br.Run(nullptr);
    // Run returns when the window is done, but its controls can still be read until br goes, so
    // these checks stay inside the block.
    EXPECT_EQ(WindowText(br.Handle()), L"Backup the registry");
    EXPECT_EQ(SendMessageW(hw::ui::FindControl(br.Handle(), L"pbprogress"), PBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(WindowText(hw::ui::FindControl(br.Handle(), L"lblstatus")), L"Compressing...");
  }
  EXPECT_EQ(during, L"Create backup file..");
  EXPECT_EQ(Files(L".rbk"), std::vector<std::wstring>{L"window-full.rbk"});

  // Cancel while the registry editor exports: the window closes, and no
  // archive (nor a part of one) is left when the export ends.
  bool clicked = false;
  hwtest::WhenWindowAppears(hw::kFrmBrWindowClass, [&](HWND w) {
    HWND status = hw::ui::FindControl(w, L"lblstatus");
    // Cancel has to arrive in the middle of the export. clicked stays false if that status never
    // showed, so a backup that ended early cannot pass for a cancelled one.
    clicked = PumpUntil([&] { return WindowText(status) == L"Create backup file.."; }, 60000);
    // The button's own notification: after the earlier windows of this
    // program, Wine's simulated click (BM_CLICK) did not always reach it.
    HWND cancel = hw::ui::FindControl(w, L"btnCancel");
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  });
  {
    hw::TFrm_br br;
    br.Presenter().path = dir;
    br.Presenter().FileName = L"window-cancelled";
    br.Presenter().Bak = true;
    br.Run(nullptr);
  }
  EXPECT_TRUE(clicked);
  // The window is closed at once on Cancel while the export still runs on its thread. Only after
  // the thread has ended can the folder be checked for leftovers.
  ASSERT_TRUE(hw::WaitBackThread(300000));
  // Read before ForgetBackThread, which drops the state of the finished thread.
  EXPECT_TRUE(hw::BackThreadState().result.cancelled) << hw::Narrow(hw::BackThreadState().result.error);
  hw::ForgetBackThread();
  EXPECT_EQ(Files(L".rbk"), std::vector<std::wstring>{L"window-full.rbk"});
  // Looks for the name anywhere in a file name, so a partial file with another extension is found
  // too, while the first archive must still be there.
  for (const hw::FileEntry& e : hw::FileSystem().List(dir)) EXPECT_EQ(e.name.find(L"window-cancelled"), std::wstring::npos);
}

// System Restore as the documentation describes it, slow enough for the
// busy hint to be seen.
class SlowRestorePoints : public hw::FakeRestorePoints {
 public:
  bool CreatePoint(std::wstring_view description, std::uint32_t type, std::uint32_t event,
                   std::uint32_t& returnValue) override {
    // The delay keeps the hint up long enough for the test to find it and try to close it; the
    // fake then records the point as usual.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    return FakeRestorePoints::CreatePoint(description, type, event, returnValue);
  }
};

TEST_F(BackupWindows, BackupChoiceCreatesARestorePointBehindTheBusyHint) {
  // The test keeps its own pointer to the fake, so it can read the created points afterwards.
  auto points = std::make_shared<SlowRestorePoints>();
  hw::SetRestorePoints(points);
  hw::TFrmBackup backup;
  backup.Presenter().AppPath = dir;
  ASSERT_TRUE(backup.Open(nullptr));
  HWND h = backup.Handle();
  EXPECT_EQ(WindowText(h), L"Backup");
  EXPECT_EQ(WindowText(hw::ui::FindControl(h, L"btnsys")), L"Create system restore point");
  EXPECT_EQ(WindowText(hw::ui::FindControl(h, L"btnreg")), L"Create full registry backup");

  std::wstring hintText, done;
  bool hintStayed = false;
  hwtest::WhenWindowAppears(hw::kBusyHintWindowClass, [&](HWND hint) {
    hintText = WindowText(hw::ui::FindControl(hint, L"lblhint"));
    SendMessageW(hint, WM_CLOSE, 0, 0);   // not the worker's close: it stays
    // Checked right after the close message, while the worker is still asleep, so a visible window
    // means that the message was refused.
    hintStayed = IsWindowVisible(hint) != FALSE;
    // The box follows the hint, so the watch for it is set up while the hint is still open.
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
      done = WindowText(hw::ui::FindControl(box, L"lblmessage"));
      SendMessageW(hw::ui::FindControl(box, L"btnok"), BM_CLICK, 0, 0);
    });
  });
  SendMessageW(hw::ui::FindControl(h, L"btnsys"), BM_CLICK, 0, 0);
  EXPECT_EQ(hintText, L"Creating a system restore point...");
  EXPECT_TRUE(hintStayed);
  EXPECT_EQ(done, L"The restore point is created.");
  EXPECT_TRUE(backup.Ended());
  // Exactly one point: a single click must not create a second one.
  ASSERT_EQ(points->points.size(), 1u);
  EXPECT_EQ(points->points[0].Description, L"Created by Hivewarden");
}

// The main window's menu opens the backup choice and the restore centre
// over itself.
TEST_F(BackupWindows, MainMenuOpensBothWindowsOverItself) {
  {
    // Used only to learn where the program keeps its configuration file. The file has to be
    // written before the main window is created, which reads it.
    hw::TConfig probe(hw::ui::ProgramEnvironment());
    hw::TMemIniFile ini;
    ini.WriteInteger(L"General", L"CheckNewVer", 3);   // not a first run
    ini.WriteString(L"General", L"BackupPath", dir);
    ASSERT_TRUE(ini.SaveToFile(probe.ConfigFile));
  }
  hw::TFrmHWD form;
  ASSERT_TRUE(form.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
  Pump(300);
  auto run = [&](hw::TMenuCommand command, const wchar_t* windowClass) {
    HWND opened = nullptr, owner = nullptr;
    // The owner is read while the window is still open. The close is posted and not sent, so this
    // function returns before the window goes away.
    hwtest::WhenWindowAppears(windowClass, [&](HWND w) {
      opened = w;
      owner = GetWindow(w, GW_OWNER);
      PostMessageW(w, WM_CLOSE, 0, 0);
    });
    const auto& menu = form.BuildMenu();
    // Menu ids run on from kFirstMenuId, and ItemFor answers null past the last one. If the
    // command is not in the menu, nothing opens and the check on opened fails.
    for (UINT id = hw::TFrmHWD::kFirstMenuId; const hw::TMenuItem* item = menu.ItemFor(id); ++id)
      if (item->Command == command) {
        // Returns only after the opened window has closed, so opened and owner are set by the time
        // they are checked.
        form.RunMenuCommand(id);
        break;
      }
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(owner, form.Handle());
  };
  run(hw::TMenuCommand::Backup, hw::kFrmBackupWindowClass);
  run(hw::TMenuCommand::Restore, hw::kFrmRestoreWindowClass);
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
}

}  // namespace
