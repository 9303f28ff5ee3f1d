// The defragmenter page driven for real under Wine: opened from the main
// window, the analysis of planted hive-list entries (scratch keys with
// files of their own) in the analysis window, the result list, closing the
// analysis early, and a compaction whose copies the copy check refuses:
// Wine saves its own text format, so nothing may be replaced, recorded or
// followed by a restart.
// The ports before <windows.h>, whose macros would rename their methods.
#include "shell/FileSystemPort.h"
#include "shell/SystemPort.h"
#include "shell/win32/Win32System.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "backup/RestorePointPort.h"
#include "backup/SysRestore.h"
#include "backup/win32/Win32RestorePoints.h"
#include "defrag/HivesHelper.h"
#include "registry/RegistryPort.h"
#include "shell/Codec.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/Text.h"
#include "shell/win32/Win32System.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uErrorHint.h"
#include "ui/uMain.h"
#include "ui/uProcess.h"
#include "ui/uRegDefragger.h"

#undef DeleteFile
#undef SetFileAttributes
#undef QueryDosDevice

namespace {

using hwtest::Pump;
using hwtest::PumpUntil;
using hwtest::WindowText;

constexpr wchar_t kListKey[] = L"SYSTEM\\CurrentControlSet\\Control\\hivelist";
constexpr wchar_t kScratch[] = L"Software\\HwDefragPage";

// The real system, except that a restart is only counted.
class NoRebootSystem : public hw::Win32System {
 public:
  // Answers true, as if the restart had begun, so the calling code carries on down its success
  // path while the machine stays up.
  bool Reboot() override {
    ++reboots;
    return true;
  }
  int reboots = 0;
};

// `out` carries the address of the caller's string. Returning TRUE keeps EnumChildWindows going;
// FALSE would end the walk after the first child.
BOOL CALLBACK CollectText(HWND child, LPARAM out) {
  reinterpret_cast<std::wstring*>(out)->append(WindowText(child) + L"\n");
  return TRUE;
}
// EnumChildWindows also walks the children of children and returns only when it is done, so the
// pointer to the local string stays valid throughout. The tests search the result for a phrase and
// need not know which control shows it.
std::wstring AllText(HWND window) {
  std::wstring text;
  EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&text));
  return text;
}

// The buffer starts zeroed, so a cell that gives nothing reads as an empty string; text beyond 511
// characters is cut.
std::wstring ListCell(HWND list, int row, int column) {
  wchar_t buf[512] = {};
  ListView_GetItemText(list, row, column, buf, 512);
  return buf;
}

// Each test plants its hives first, then opens the page, then clicks; PlantHive notes what it made
// so that TearDown can take exactly that away again. The real hive list of the system is used, so
// entries that are not the test's own may stand beside the planted ones.
class DefragPage : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    // Kept under its own type as well as installed, so a test can read `reboots` afterwards. It
    // goes in before the main window exists.
    sys = std::make_shared<NoRebootSystem>();
    hw::SetSystem(sys);
    // Restore points are off, so a compaction goes straight to the copies. The restore point test
    // writes a second configuration with the setting on.
    configFile = hwtest::WriteFreshConfig(
        [](hw::TMemIniFile& ini) { ini.WriteBool(L"General", L"autoCreateRestore", false); });
    ASSERT_FALSE(configFile.empty());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps two runs at the same time apart. The closing backslash matters, because
    // file names are appended to `folder` directly.
    folder = std::wstring(temp) + L"hwdefragpage-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  void TearDown() override {
    // The handle is checked too, since a test may have stopped before the window was created.
    if (form && form->Handle()) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    form.reset();
    MSG msg;
    // Left-over messages are removed without being dispatched, so that none, a WM_QUIT included,
    // reaches the message loop of the next test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    hw::RegHandle list = 0;
    // Only the values named in `entries` are deleted, never the key, which also holds the system's
    // own hive list.
    if (hw::Registry().OpenKey(hw::HKEY_LOCAL_MACHINE_, kListKey, hw::regaccess::AllAccess, list) == 0) {
      for (const auto& e : entries) hw::Registry().DeleteValue(list, e);
      hw::Registry().CloseKey(list);
    }
    hw::Registry().DeleteTree(hw::HKEY_CURRENT_USER_, kScratch, 0);
    // `files` names three files for each hive, and a test may leave just some of them; deleting a
    // missing one simply fails. The files go first because RemoveDirectoryW takes only an empty
    // folder.
    for (const auto& name : files) DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
    hw::SetSystem(std::make_shared<hw::Win32System>());
  }

  // A "loaded hive": a scratch key with a value, a file of `size` bytes
  // standing for its hive file, and its hive-list entry (an NT device path).
  void PlantHive(const std::wstring& name, DWORD size) {
    const std::wstring sub = std::wstring(kScratch) + L"\\" + name;
    hw::RegHandle k = 0;
    ASSERT_EQ(hw::Registry().CreateKey(hw::HKEY_CURRENT_USER_, sub, hw::regaccess::AllAccess, k), 0);
    const hw::Bytes data = hw::ToUtf16Le(L"value of " + name, true);
    hw::Registry().SetValue(k, L"Text", hw::regtype::Sz, data.data(), std::uint32_t(data.size()));
    hw::Registry().CloseKey(k);
    const std::wstring file = folder + name + L".DAT";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The vector is zero-filled, so a size of 64 * 1024 gives a file of 65536 zero bytes.
    std::vector<char> filler(size);
    DWORD written = 0;
    WriteFile(h, filler.data(), size, &written, nullptr);
    CloseHandle(h);
    // The names beside the .DAT are noted now, before any copy exists, so that TearDown clears
    // them however the test ends.
    for (const wchar_t* ext : {L".DAT", L".rhk", L".bak"}) files.push_back(name + ext);
    // The value's name is the kernel's spelling of a user key, with a made-up SID: HiveA becomes
    // \REGISTRY\USER\S-1-5-21-0-0-0-1000\Software\HwDefragPage\HiveA. The scratch key itself was
    // created under HKEY_CURRENT_USER.
    const std::wstring entry = L"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000\\" + sub;
    // The first two characters are the drive, such as "C:". The device name takes their place and
    // the rest of the path, from the backslash on, is kept.
    const std::wstring device = hw::System().QueryDosDevice(file.substr(0, 2));
    ASSERT_FALSE(device.empty());
    hw::RegHandle list = 0;
    ASSERT_EQ(hw::Registry().CreateKey(hw::HKEY_LOCAL_MACHINE_, kListKey, hw::regaccess::AllAccess, list), 0);
    const hw::Bytes path = hw::ToUtf16Le(device + file.substr(2), true);
    hw::Registry().SetValue(list, entry, hw::regtype::Sz, path.data(), std::uint32_t(path.size()));
    hw::Registry().CloseKey(list);
    // Noted only once the value has been set, in planting order, so entries[0] is the first hive a
    // test planted.
    entries.push_back(entry);
  }

  // Call it after the hives are planted. Button and page share the index 3, and the pumping in
  // between lets the window handle its queued messages before the page is looked up.
  void OpenPage() {
    form = std::make_unique<hw::TFrmHWD>();
    ASSERT_TRUE(form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
    Pump(300);
    SendMessageW(form->PageButton(3), BM_CLICK, 0, 0);
    Pump(100);
    pageWindow = form->PageWindow(3);
    ASSERT_NE(pageWindow, nullptr);
    // FromHandle gives the general window type; the cast yields nullptr if page 3 is some other
    // window. `page` is a borrowed pointer and is not deleted here.
    page = dynamic_cast<hw::TFrmRegDefragger*>(hw::ui::TWindow::FromHandle(pageWindow));
    ASSERT_NE(page, nullptr);
  }
  HWND Control(const wchar_t* name) { return hw::ui::FindControl(pageWindow, name); }
  bool Visible(const wchar_t* name) { return IsWindowVisible(Control(name)) != FALSE; }
  // Finds a hive by the exact name of its entry, or gives nullptr if the analysis did not list it,
  // so check before reading CompactSize.
  const hw::THiveInfo* Planted(const std::wstring& entry) {
    for (const auto& h : page->AnalysisWindow()->Presenter().HiveArrays())
      if (h.KeyEntry == entry) return &h;
    return nullptr;
  }

  std::shared_ptr<NoRebootSystem> sys;
  std::wstring configFile, folder;
  std::vector<std::wstring> entries, files;
  std::unique_ptr<hw::TFrmHWD> form;
  HWND pageWindow = nullptr;
  hw::TFrmRegDefragger* page = nullptr;
};

TEST_F(DefragPage, AnalysisShowsProgressThenTheResultPerHive) {
  PlantHive(L"HiveA", 64 * 1024);
  PlantHive(L"HiveB", 32 * 1024);
  OpenPage();
  EXPECT_EQ(WindowText(Control(L"lblstat")), L"You never defragged the registry!");
  EXPECT_TRUE(Visible(L"btnanalysis"));
  EXPECT_FALSE(Visible(L"btndefrag"));
  EXPECT_FALSE(Visible(L"vtdefrag"));
  EXPECT_TRUE(Visible(L"lblinfo1"));
  EXPECT_EQ(WindowText(Control(L"lblinfo4")),
            L"4. Please don't break off registry defrag, otherwise, it will cause unknown consequences.");

  struct Seen {
    bool window = false, mainHidden = false, snapshot = false;
    std::wstring caption, wait;
    int rangeHigh = 0;
  } seen;
  // Set up before the click, because that click does not return until the analysis is over. The
  // handler runs meanwhile and only records what it sees; the checks follow below.
  hwtest::WhenWindowAppears(hw::kProcessWindowClass, [&](HWND w) {
    // The window can be found before it is shown, so wait up to two seconds for it.
    PumpUntil([&] { return IsWindowVisible(w) != FALSE; }, 2000);
    seen.window = IsWindowVisible(w) != FALSE;
    seen.caption = WindowText(w);
    seen.wait = WindowText(hw::ui::FindControl(w, L"lblwait"));
    seen.mainHidden = !IsWindowVisible(form->Handle());
    HWND snap = FindWindowW(hw::kFullScreenWindowClass, nullptr);
    seen.snapshot = snap && IsWindowVisible(snap);
    // With FALSE as its wParam, PBM_GETRANGE returns the upper limit of the bar.
    seen.rangeHigh = static_cast<int>(SendMessageW(hw::ui::FindControl(w, L"pb1"), PBM_GETRANGE, FALSE, 0));
  });
  SendMessageW(Control(L"btnanalysis"), BM_CLICK, 0, 0);   // returns when the analysis window closed

  ASSERT_NE(page->AnalysisWindow(), nullptr);
  const std::size_t hives = page->AnalysisWindow()->Presenter().HiveArrays().size();
  EXPECT_TRUE(seen.window);
  EXPECT_EQ(seen.caption, L"Defragment");
  EXPECT_EQ(seen.wait, L"Please Wait...");
  EXPECT_TRUE(seen.mainHidden);
  EXPECT_TRUE(seen.snapshot);
  // Ten steps for each hive and 100 more: the two planted hives alone would make 120.
  EXPECT_EQ(seen.rangeHigh, 10 * static_cast<int>(hives) + 100);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(FindWindowW(hw::kFullScreenWindowClass, nullptr), nullptr);   // the snapshot is gone

  // Both planted hives were copied (Wine's text copy is smaller than the
  // zero-filled files) and listed in table order, then the total.
  const hw::THiveInfo* a = Planted(entries[0]);
  const hw::THiveInfo* b = Planted(entries[1]);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_GT(a->CompactSize, 0);
  EXPECT_GT(b->CompactSize, 0);
  HWND list = page->List();
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_FALSE(Visible(L"lblinfo1"));
  EXPECT_FALSE(Visible(L"btnanalysis"));
  EXPECT_TRUE(Visible(L"btndefrag"));
  const auto& rows = page->Presenter().State().rows;
  ASSERT_EQ(ListView_GetItemCount(list), static_cast<int>(rows.size()));
  // At least the two planted hives and the total line.
  ASSERT_GE(rows.size(), 3u);
  std::vector<std::wstring> names;
  for (int r = 0; r < ListView_GetItemCount(list); ++r) names.push_back(ListCell(list, r, 0));
  // The row is searched for, not assumed, as other hives of the system may come before it.
  const auto at = std::find(names.begin(), names.end(), entries[0]);
  ASSERT_NE(at, names.end());
  ASSERT_NE(at + 1, names.end());
  EXPECT_EQ(*(at + 1), entries[1]);
  EXPECT_EQ(names.back(), L"Total:");
  const int row = static_cast<int>(at - names.begin());
  EXPECT_EQ(ListCell(list, row, 1), rows[row][1]);
  EXPECT_NE(ListCell(list, row, 3).find(L"%"), std::wstring::npos);
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the rate
  // itself open.
  EXPECT_EQ(WindowText(Control(L"lblstat")).rfind(L"The optimization rate is: ", 0), 0u);
  // A second analysis is not offered again: the command does nothing.
  SendMessageW(pageWindow, WM_COMMAND, hw::TFrmRegDefragger::kBtnAnalysis, 0);
  // Time for an analysis window to show up, had the command started one.
  Pump(300);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_FALSE(IsWindowVisible(page->AnalysisWindow()->Handle()));
}

TEST_F(DefragPage, ClosingTheAnalysisWindowStopsTheAnalysis) {
  // Six hives, so that some are still waiting when the close arrives.
  for (int i = 0; i < 6; ++i) PlantHive(L"Slow" + std::to_wstring(i), 16 * 1024);
  OpenPage();
  // Posted, so the handler returns first and the window closes from its own message loop.
  hwtest::WhenWindowAppears(hw::kProcessWindowClass, [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); });
  const ULONGLONG start = GetTickCount64();
  SendMessageW(Control(L"btnanalysis"), BM_CLICK, 0, 0);
  const ULONGLONG waited = GetTickCount64() - start;
  hw::THivesHelper* engine = page->AnalysisWindow()->Presenter().Engine();
  ASSERT_NE(engine, nullptr);
  // The worker ends the hive at hand and stops.
  EXPECT_TRUE(PumpUntil([&] { return !engine->Busy(); }, 10000));
  // A CompactSize of -1 marks a hive that was not reached. If the worker stopped after two, Slow2
  // to Slow5 would count and `never` would be 4; timing varies, so one is enough.
  int never = 0;
  for (const auto& e : entries)
    if (const hw::THiveInfo* h = Planted(e); h && h->CompactSize == -1) ++never;
  EXPECT_GT(never, 0) << "the analysis went on after the window closed (" << waited << " ms)";
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(Visible(L"btndefrag"));
}

TEST_F(DefragPage, RefusedCopiesReplaceNothingAndNeedNoRestart) {
  PlantHive(L"HiveC", 64 * 1024);
  OpenPage();
  SendMessageW(Control(L"btnanalysis"), BM_CLICK, 0, 0);
  ASSERT_TRUE(Visible(L"btndefrag"));

  std::wstring question, error;
  // Question and error are boxes of the same class, so the wait for the second is set up inside
  // the first handler, just before Yes is pressed.
  hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
    question = AllText(box);
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND errorBox) {
      error = AllText(errorBox);
      PostMessageW(errorBox, WM_COMMAND, IDOK, 0);
    });
    SendMessageW(hw::ui::FindControl(box, L"btnyes"), BM_CLICK, 0, 0);
  });
  SendMessageW(Control(L"btndefrag"), BM_CLICK, 0, 0);
  Pump(300);

  EXPECT_NE(question.find(L"After optimize, an immediate reboot is necessary."), std::wstring::npos);
  EXPECT_NE(error.find(L"No hive was replaced"), std::wstring::npos) << hw::Narrow(error);
  EXPECT_NE(error.find(L"HiveC.rhk was not put in place"), std::wstring::npos) << hw::Narrow(error);
  EXPECT_EQ(sys->reboots, 0);
  EXPECT_EQ(GetFileAttributesW((folder + L"HiveC.bak").c_str()), INVALID_FILE_ATTRIBUTES);
  // The refused copy is removed; nothing is recorded as compacted.
  EXPECT_EQ(GetFileAttributesW((folder + L"HiveC.rhk").c_str()), INVALID_FILE_ATTRIBUTES);
  // Still the zero of the fresh configuration; the label below likewise keeps the text of the
  // analysis.
  EXPECT_EQ(hw::Config().DefragInfo.LastTime, 0);
  EXPECT_EQ(WindowText(Control(L"lblstat")).rfind(L"The optimization rate is: ", 0), 0u);
}

// A failed restore point stops the compaction before anything is touched.
TEST_F(DefragPage, FailedRestorePointStopsTheCompaction) {
  if (!hw::IsSysRestoreSupported()) GTEST_SKIP() << "System Restore is not offered here";
  auto points = std::make_shared<hw::FakeRestorePoints>();
  // A result other than zero makes the creation fail.
  points->createResult = 1;
  hw::SetRestorePoints(points);
  // Replaces the configuration from SetUp, and has to come before the page is opened.
  configFile = hwtest::WriteFreshConfig(
      [](hw::TMemIniFile& ini) { ini.WriteBool(L"General", L"autoCreateRestore", true); });
  PlantHive(L"HiveD", 64 * 1024);
  OpenPage();
  SendMessageW(Control(L"btnanalysis"), BM_CLICK, 0, 0);
  ASSERT_TRUE(Visible(L"btndefrag"));

  std::wstring hint;
  // Yes to the question leads to the restore point, whose failure shows in a window of another
  // class; that wait is again set up before the click.
  hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
    hwtest::WhenWindowAppears(hw::kErrorHintWindowClass, [&](HWND errorHint) {
      hint = AllText(errorHint);
      PostMessageW(errorHint, WM_CLOSE, 0, 0);
    });
    SendMessageW(hw::ui::FindControl(box, L"btnyes"), BM_CLICK, 0, 0);
  });
  SendMessageW(Control(L"btndefrag"), BM_CLICK, 0, 0);
  Pump(300);
  // The fake would otherwise stay installed for the tests that follow.
  hw::SetRestorePoints(std::make_shared<hw::Win32RestorePoints>());

  EXPECT_NE(hint.find(L"Failure to create restore point."), std::wstring::npos) << hw::Narrow(hint);
  // The compaction never ran: its copy is still there and nothing was refused or replaced.
  EXPECT_NE(GetFileAttributesW((folder + L"HiveD.rhk").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(page->AnalysisWindow()->Presenter().Engine()->LastError(), L"");
  EXPECT_EQ(sys->reboots, 0);
}

}  // namespace
