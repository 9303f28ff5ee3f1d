// The cleaner page driven as a user drives it, in the real program under
// Wine: start-up entries planted in the prefix, Start Scan, the problem in
// the tree with its reason, Start Clean, the backup, the texts; then the
// console restores the backup. And the schedule panel over the real 1.0
// task scheduler.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "WindowTestSupport.h"
#include "cleaner/CleanerFacade.h"
#include "cleaner/CleanRecord.h"
#include "cleaner/BackupCheck.h"
#include "registry/RegEditorPort.h"
#include "registry/RegFileReader.h"
#include "scanner/CheckTypeManager.h"
#include "schedule/ScheduledTask.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/Text.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/CheckDropDown.h"
#include "ui/kit/CheckTree.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uFrmRegClean.h"
#include "ui/uMain.h"

namespace {

using hwtest::Pump;
using hwtest::PumpUntil;
using hwtest::WindowText;

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::vector<std::uint8_t> ValueBytes(const wchar_t* name, DWORD& type) {
  DWORD size = 0;
  type = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kRun, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) != 0) return {};
  std::vector<std::uint8_t> data(size);
  RegGetValueW(HKEY_CURRENT_USER, kRun, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
  data.resize(size);
  return data;
}

void SetRunValue(const wchar_t* name, const std::wstring& text) {
  RegSetKeyValueW(HKEY_CURRENT_USER, kRun, name, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t buf[1024] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = buf;
  tv.cchTextMax = 1024;
  TreeView_GetItem(tree, &tv);
  return buf;
}

// The entry row whose text holds `part`, anywhere below the categories,
// opened as a user opens them (their rows go into the tree then).
HTREEITEM FindEntry(HWND tree, const std::wstring& part) {
  for (HTREEITEM c = TreeView_GetRoot(tree); c; c = TreeView_GetNextSibling(tree, c)) {
    TreeView_Expand(tree, c, TVE_EXPAND);
    for (HTREEITEM e = TreeView_GetChild(tree, c); e; e = TreeView_GetNextSibling(tree, e))
      if (ItemText(tree, e).find(part) != std::wstring::npos) return e;
  }
  return nullptr;
}

class CleanerPage : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    hw::TConfig probe(hw::ui::ProgramEnvironment());
    configFile = probe.ConfigFile;
    backupDir = probe.BackupDir;
    hw::FileSystem().DeleteFile(configFile);
    // Entries ignored by an earlier case stay out of every later scan.
    hw::FileSystem().DeleteFile(probe.ExclusionFile());
    hw::Languages().Reset();
    hw::TMemIniFile ini;
    ini.WriteInteger(L"General", L"CheckNewVer", 3);
    // Only the start-up category: the planted entries live there.
    const hw::TCheckTypeManager& table = hw::CheckTypes();
    for (int i = 0; i < table.GetCount(); ++i)
      ini.WriteBool(L"Type", table.GetEntry(i).Section, i == hw::_Startup);
    ASSERT_TRUE(ini.SaveToFile(configFile));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SetRunValue(L"HwTestGone", L"C:\\hw-test-missing\\gone.exe /quiet");
    SetRunValue(L"HwTestUsb", L"Q:\\Tools\\usbtool.exe");
    SetRunValue(L"HwTestHere", self);
  }
  void TearDown() override {
    if (form && form->Handle()) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    form.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    for (const wchar_t* v : {L"HwTestGone", L"HwTestUsb", L"HwTestHere"}) RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, v);
    if (!backupFile.empty()) DeleteFileW(backupFile.c_str());
    hw::CheckTypes() = hw::TCheckTypeManager();
  }
  void Open() {
    form = std::make_unique<hw::TFrmHWD>();
    ASSERT_TRUE(form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
    Pump(200);
    page = form->CleanerPage();
    ASSERT_NE(page, nullptr);
  }
  HWND Control(const wchar_t* name) { return hw::ui::FindControl(page->Handle(), name); }
  bool Idle() { return !page->Presenter().State().Busy && !hw::IsEngineBusy(); }

  std::wstring configFile, backupDir, backupFile;
  std::unique_ptr<hw::TFrmHWD> form;
  hw::TFrmRegClean* page = nullptr;
};

TEST_F(CleanerPage, ScanShowsThePlantedProblemAndCleanRemovesOnlyTheSafeOne) {
  DWORD type = 0;
  const std::vector<std::uint8_t> before = ValueBytes(L"HwTestGone", type);
  ASSERT_FALSE(before.empty());
  Open();
  HWND scan = Control(L"btnScan");
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(WindowText(scan), L"Start Scan");
  EXPECT_EQ(WindowText(Control(L"lblstat")),
            L"By now you haven't cleaned your registry. An instant cleanup is suggested!");

  SendMessageW(scan, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Idle() && page->Presenter().HintType() == hw::thScan; }, 60000));
  Pump(150);   // the last batch of rows
  HWND tree = page->Tree();
  HTREEITEM gone = FindEntry(tree, L"\\HwTestGone");
  HTREEITEM usb = FindEntry(tree, L"\\HwTestUsb");
  std::string listing;
  for (HTREEITEM c = TreeView_GetRoot(tree); c; c = TreeView_GetNextSibling(tree, c)) {
    listing += hw::Narrow(ItemText(tree, c)) + "\n";
    for (HTREEITEM e = TreeView_GetChild(tree, c); e; e = TreeView_GetNextSibling(tree, e))
      listing += "  " + hw::Narrow(ItemText(tree, e)) + "\n";
  }
  ASSERT_NE(gone, nullptr) << page->Presenter().EntryCount() << " entries\n" << listing;
  ASSERT_NE(usb, nullptr);
  EXPECT_EQ(FindEntry(tree, L"\\HwTestHere"), nullptr);
  // Root, key and value, then the profile the entry belongs to.
  EXPECT_TRUE(hw::IStartsWith(ItemText(tree, gone), L"HKEY_CURRENT_USER\\" + std::wstring(kRun) + L"\\HwTestGone|"));
  auto state = [&](HTREEITEM i) { return (TreeView_GetItemState(tree, i, TVIS_STATEIMAGEMASK) >> 12) & 0xF; };
  EXPECT_EQ(state(gone), 2u);   // ticked: safe to fix
  EXPECT_EQ(state(usb), 1u);    // not ticked: the drive may come back
  TreeView_Expand(tree, gone, TVE_EXPAND);
  HTREEITEM reason = TreeView_GetChild(tree, gone);
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(ItemText(tree, reason), L"File(Folder) does not exist. C:\\hw-test-missing\\gone.exe");
  EXPECT_EQ(state(reason), 0u);   // no box
  EXPECT_EQ(WindowText(scan), L"Start Clean");
  EXPECT_TRUE(IsWindowVisible(Control(L"btnrescan")));
  EXPECT_TRUE(WindowText(Control(L"lblstat")).starts_with(L"A total of "));

  const std::int64_t totalBefore = page->Presenter().State().History.size() == 3
                                       ? std::stoll(page->Presenter().State().History[1].Text)
                                       : -1;
  SendMessageW(scan, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Idle() && page->Presenter().HintType() == hw::thClean; }, 60000));
  Pump(100);
  EXPECT_TRUE(ValueBytes(L"HwTestGone", type).empty());
  EXPECT_FALSE(ValueBytes(L"HwTestUsb", type).empty());
  EXPECT_FALSE(ValueBytes(L"HwTestHere", type).empty());
  EXPECT_EQ(WindowText(Control(L"lblstat")), L"Cleanup is completed!");
  EXPECT_EQ(FindEntry(tree, L"\\HwTestGone"), nullptr);
  EXPECT_NE(FindEntry(tree, L"\\HwTestUsb"), nullptr);
  const std::wstring history = WindowText(Control(L"lblhistory"));
  EXPECT_EQ(history, L"Total registry issues fixed: " + std::to_wstring(totalBefore + hw::GetCleanInfo().TotalKeys));

  // The backup holds the value as it was.
  backupFile = hw::GetCleanBackupPath();
  ASSERT_FALSE(backupFile.empty());
  hw::Bytes bytes;
  ASSERT_TRUE(hw::FileSystem().ReadFile(backupFile, bytes));
  const hw::TRegFileContent content(hw::ParseRegText(hw::DecodeRegFile(bytes)));
  const auto* key = content.Find(hw::HKEY_CURRENT_USER_, kRun);
  ASSERT_NE(key, nullptr);
  const auto value = key->values.find(L"HWTESTGONE");
  ASSERT_NE(value, key->values.end());
  EXPECT_EQ(value->second.data, before);

  // The console puts it back, byte for byte.
  const char* buildDir = getenv("HW_BUILD_DIR");
  if (!buildDir) GTEST_SKIP() << "HW_BUILD_DIR not set: the restore by the console is not tried";
  std::wstring hwcli = L"Z:" + std::filesystem::path(buildDir).wstring() + L"/hwcli.exe";
  for (auto& c : hwcli) if (c == L'/') c = L'\\';
  std::wstring command = L"\"" + hwcli + L"\" restore \"" + backupFile + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &si, &pi))
      << GetLastError();
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
  DWORD typeAfter = 0;
  EXPECT_EQ(ValueBytes(L"HwTestGone", typeAfter), before);
  EXPECT_EQ(typeAfter, type);
}

// More start-up problems than the page re-ticks or removes row by row: the
// scan puts no rows into the tree, opening the category does, and ticking,
// the select buttons, ignoring and the clean keep the rows, the category's
// box and the entries in step.
TEST_F(CleanerPage, ManyResultsStayInStepWithTheirCategory) {
  constexpr int kMissing = 80, kAbsent = 6;
  std::vector<std::wstring> planted;
  for (int i = 0; i < kMissing; ++i) {
    planted.push_back(L"HwBulkGone" + std::to_wstring(i));
    SetRunValue(planted.back().c_str(), L"C:\\hw-test-missing\\bulk" + std::to_wstring(i) + L".exe");
  }
  for (int i = 0; i < kAbsent; ++i) {
    planted.push_back(L"HwBulkUsb" + std::to_wstring(i));
    SetRunValue(planted.back().c_str(), L"Q:\\Tools\\bulk" + std::to_wstring(i) + L".exe");
  }
  struct Cleanup {
    std::vector<std::wstring>& names;
    ~Cleanup() {
      for (const auto& n : names) RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, n.c_str());
    }
  } cleanup{planted};
  Open();
  SendMessageW(Control(L"btnScan"), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Idle() && page->Presenter().HintType() == hw::thScan; }, 60000));
  Pump(150);

  HWND tree = page->Tree();
  const auto& nodes = page->Presenter().Nodes();
  std::size_t startup = nodes.size();
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].Id == hw::_Startup) startup = i;
  ASSERT_LT(startup, nodes.size());
  // A category's item may be made anew when its rows are put back.
  auto node = [&] { return page->NodeItem(startup); };
  const std::int64_t entries = nodes[startup].EntryCount;
  ASSERT_GE(entries, kMissing + 2);
  EXPECT_EQ(static_cast<std::size_t>(TreeView_GetCount(tree)), nodes.size());   // no rows before it opens
  auto state = [&](HTREEITEM i) { return (TreeView_GetItemState(tree, i, TVIS_STATEIMAGEMASK) >> 12) & 0xF; };
  EXPECT_EQ(state(node()), 3u);   // partly: the absent-drive entries are not ticked

  TreeView_Expand(tree, node(), TVE_EXPAND);
  std::vector<HTREEITEM> rows;
  for (HTREEITEM e = TreeView_GetChild(tree, node()); e; e = TreeView_GetNextSibling(tree, e)) rows.push_back(e);
  ASSERT_EQ(static_cast<std::int64_t>(rows.size()), entries);
  auto entryOf = [&](HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    TreeView_GetItem(tree, &tv);
    return page->Presenter().Find(static_cast<std::uint64_t>(tv.lParam));
  };
  // Every row's box says what its entry says; `expected` is the category's box.
  auto inStep = [&](unsigned expected) {
    std::vector<HTREEITEM> now;
    for (HTREEITEM e = TreeView_GetChild(tree, node()); e; e = TreeView_GetNextSibling(tree, e)) now.push_back(e);
    EXPECT_EQ(static_cast<std::int64_t>(now.size()), page->Presenter().Nodes()[startup].EntryCount);
    for (HTREEITEM e : now) {
      const hw::TResultData* d = entryOf(e);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(state(e), d->Checked ? 2u : 1u) << hw::Narrow(ItemText(tree, e));
    }
    EXPECT_EQ(state(node()), expected);
    EXPECT_TRUE(TreeView_GetItemState(tree, node(), TVIS_EXPANDED) & TVIS_EXPANDED);
  };
  inStep(3);

  // Space on the category ticks all of it, again clears all of it.
  TreeView_SelectItem(tree, node());
  SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
  inStep(2);
  SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
  inStep(1);
  SendMessageW(Control(L"btnre"), BM_CLICK, 0, 0);
  Pump(50);
  inStep(3);
  for (HTREEITEM e = TreeView_GetChild(tree, node()); e; e = TreeView_GetNextSibling(tree, e))
    EXPECT_EQ(entryOf(e)->Checked, entryOf(e)->SafeToFix);
  SendMessageW(Control(L"btnall"), BM_CLICK, 0, 0);
  Pump(50);
  inStep(2);
  // One row cleared: the category is partly ticked.
  HTREEITEM usb = FindEntry(tree, L"\\HwBulkUsb0|");
  ASSERT_NE(usb, nullptr);
  TreeView_SelectItem(tree, usb);
  SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(entryOf(usb)->Checked);
  inStep(3);

  // Ignoring one row takes it out.
  HTREEITEM ignored = FindEntry(tree, L"\\HwBulkUsb1|");
  ASSERT_NE(ignored, nullptr);
  TreeView_SelectItem(tree, ignored);
  page->RunMenuCommand(hw::TRegCleanPresenter::pmIgnore);
  EXPECT_EQ(FindEntry(tree, L"\\HwBulkUsb1|"), nullptr);
  EXPECT_EQ(page->Presenter().Nodes()[startup].EntryCount, entries - 1);
  inStep(3);

  // The clean removes every ticked entry; the one cleared stays, in the open category.
  SendMessageW(Control(L"btnScan"), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Idle() && page->Presenter().HintType() == hw::thClean; }, 60000));
  Pump(100);
  backupFile = hw::GetCleanBackupPath();
  EXPECT_EQ(WindowText(Control(L"lblstat")), L"Cleanup is completed!");
  DWORD type = 0;
  EXPECT_TRUE(ValueBytes(L"HwBulkGone0", type).empty());
  EXPECT_FALSE(ValueBytes(L"HwBulkUsb0", type).empty());
  ASSERT_EQ(page->Presenter().Nodes()[startup].EntryCount, 1);
  inStep(1);
  EXPECT_NE(FindEntry(tree, L"\\HwBulkUsb0|"), nullptr);
}

// The context menu's roads out of the page: the registry editor (through a
// recording editor) for an entry or its reason line, and the report export
// through the real save dialog: cancelled, nothing is written or asked;
// saved without an extension, ".txt" is added, the report holds the entry
// and the open-now question is asked.
TEST_F(CleanerPage, RegistryEditorAndExportFromTheContextMenu) {
  auto editor = std::make_shared<hw::FakeRegEditor>();
  hw::SetRegEditor(editor);
  struct Reset {
    ~Reset() { hw::SetRegEditor(nullptr); }
  } reset;
  Open();
  SendMessageW(Control(L"btnScan"), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Idle() && page->Presenter().HintType() == hw::thScan; }, 60000));
  Pump(150);
  HWND tree = page->Tree();
  HTREEITEM gone = FindEntry(tree, L"\\HwTestGone");
  ASSERT_NE(gone, nullptr);
  TreeView_SelectItem(tree, gone);
  page->RunMenuCommand(hw::TRegCleanPresenter::pmGo);
  TreeView_Expand(tree, gone, TVE_EXPAND);
  TreeView_SelectItem(tree, TreeView_GetChild(tree, gone));   // the reason line stands for its entry
  page->RunMenuCommand(hw::TRegCleanPresenter::pmGo);
  ASSERT_EQ(editor->shown.size(), 2u);
  for (const auto& [key, value] : editor->shown) {
    EXPECT_TRUE(hw::IStartsWith(key, L"\\HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"))
        << hw::Narrow(key);
    EXPECT_EQ(value, L"HwTestGone");
  }
  TreeView_SelectItem(tree, page->NodeItem(0));   // a category: nothing to show
  page->RunMenuCommand(hw::TRegCleanPresenter::pmGo);
  EXPECT_EQ(editor->shown.size(), 2u);

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"hw-cleaner-report";
  DeleteFileW((base + L".txt").c_str());
  bool asked = false;
  hwtest::WhenWindowAppears(L"#32770", [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
  page->RunMenuCommand(hw::TRegCleanPresenter::pmExport);
  EXPECT_EQ(GetFileAttributesW((base + L".txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(FindWindowW(hw::ui::kMessageDlgClass, nullptr), nullptr);

  std::wstring question;
  hwtest::WhenWindowAppears(L"#32770", [&](HWND dialog) {
    // The file name field: an edit, or the edit inside the (extended) combo box.
    HWND name = GetDlgItem(dialog, 0x480);
    for (HWND box = GetDlgItem(dialog, 0x47C); !name && box; box = FindWindowExW(box, nullptr, L"ComboBox", nullptr))
      name = FindWindowExW(box, nullptr, L"Edit", nullptr);
    if (!name) {
      ADD_FAILURE() << "no file name field";
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SetWindowTextW(name, base.c_str());
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
      asked = true;
      question = WindowText(hw::ui::FindControl(box, L"lblmessage"));
      SendMessageW(hw::ui::FindControl(box, L"btnno"), BM_CLICK, 0, 0);
    });
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  page->RunMenuCommand(hw::TRegCleanPresenter::pmExport);
  EXPECT_TRUE(asked);
  EXPECT_EQ(question, L"The current entries has been exported to " + base +
                          L".txt, do you want to open the file now?");
  hw::Bytes bytes;
  ASSERT_TRUE(hw::FileSystem().ReadFile(base + L".txt", bytes));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("HwTestGone"), std::string::npos);
  DeleteFileW((base + L".txt").c_str());
}

TEST_F(CleanerPage, SchedulePanelWeeklyMondayAndWednesday) {
  Open();
  hw::TSchedulePanel& panel = page->Schedule();
  if (panel.State().On) panel.Switch(false, L"");
  HWND sw = Control(L"switch1");
  ASSERT_NE(sw, nullptr);
  EXPECT_TRUE(IsWindowVisible(Control(L"cbbweek")));
  SendMessageW(Control(L"cbbtype"), CB_SETCURSEL, hw::rtWeekly, 0);
  SendMessageW(page->Handle(), WM_COMMAND, MAKEWPARAM(hw::TFrmRegClean::kType, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Control(L"cbbtype")));
  ASSERT_EQ(panel.State().RunType, hw::rtWeekly);
  // The days as choices in the drop-down's list: the panel keeps one day.
  hw::ui::TCheckDropDown& days = page->Days();
  ASSERT_EQ(days.Count(), 7u);
  EXPECT_FALSE(days.Toggle(0));   // Sunday is the only day: it stays
  EXPECT_TRUE(days.Checked(0));
  EXPECT_TRUE(days.Toggle(1));
  EXPECT_TRUE(days.Toggle(3));
  EXPECT_TRUE(days.Toggle(0));
  EXPECT_EQ(days.Summary(), L"Monday, Wednesday");
  EXPECT_EQ(WindowText(Control(L"cbbweek")), L"Monday, Wednesday  \x25BE");
  EXPECT_EQ(panel.State().Days.Ticked, (std::vector<bool>{false, true, false, true, false, false, false}));
  panel.SetTime(14, 30);
  // The switch as a click turns it.
  hw::ui::SetSwitch(sw, true);
  SendMessageW(page->Handle(), WM_COMMAND, MAKEWPARAM(hw::TFrmRegClean::kSwitch, BN_CLICKED),
               reinterpret_cast<LPARAM>(sw));
  Pump(100);
  EXPECT_TRUE(hw::ScheduleExists());
  EXPECT_TRUE(panel.State().On);
  EXPECT_TRUE(hw::ui::GetSwitch(sw));
  EXPECT_FALSE(IsWindowVisible(Control(L"cbbweek")));
  const std::wstring next = WindowText(Control(L"lblnexttime"));
  EXPECT_TRUE(next.starts_with(L"The next time: ")) << next.size();
  EXPECT_TRUE(next.ends_with(L"14:30"));

  hw::ui::SetSwitch(sw, false);
  SendMessageW(page->Handle(), WM_COMMAND, MAKEWPARAM(hw::TFrmRegClean::kSwitch, BN_CLICKED),
               reinterpret_cast<LPARAM>(sw));
  Pump(100);
  EXPECT_FALSE(hw::ScheduleExists());
  EXPECT_FALSE(hw::ui::GetSwitch(sw));
  EXPECT_TRUE(IsWindowVisible(Control(L"cbbweek")));
}

}  // namespace
