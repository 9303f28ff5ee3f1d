// The System Tuneup page driven for real under Wine: opened from the main
// window's button, its list against what the machine allows, one registry
// item applied and restored through the buttons (the value comes back
// byte for byte), and the search box.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Text.h"
#include "tuneup/OptIgnoreList.h"
#include "ui/kit/CheckTree.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uMain.h"
#include "ui/uOptimizer.h"

namespace {

using hwtest::Pump;
using hwtest::PumpUntil;
using hwtest::WindowText;

// The item the test applies: one binary value of the current user.
constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
constexpr wchar_t kValue[] = L"link";
constexpr wchar_t kCaption[] = L"Remove the word \"shortcut\" from the shortcut icons.";

struct RawValue {
  bool present = false;
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RawValue&) const = default;
};

RawValue Read() {
  RawValue v;
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_ANY, &v.type, nullptr, &size) != ERROR_SUCCESS) return v;
  v.data.resize(size);
  v.present = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_ANY, &v.type, v.data.data(), &size) == ERROR_SUCCESS;
  v.data.resize(size);
  return v;
}

void Write(const RawValue& v) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  if (v.present) RegSetValueExW(key, kValue, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
  else RegDeleteValueW(key, kValue);
  RegCloseKey(key);
}

std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t text[512] = {};
  TVITEMW it{};
  it.mask = TVIF_TEXT | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = text;
  it.cchTextMax = 512;
  TreeView_GetItem(tree, &it);
  return text;
}

struct Shown {
  std::vector<std::wstring> groups, items;
};

Shown ReadTree(HWND tree) {
  Shown s;
  for (HTREEITEM g = TreeView_GetRoot(tree); g; g = TreeView_GetNextSibling(tree, g)) {
    s.groups.push_back(ItemText(tree, g));
    for (HTREEITEM c = TreeView_GetChild(tree, g); c; c = TreeView_GetNextSibling(tree, c))
      s.items.push_back(ItemText(tree, c));
  }
  return s;
}

HTREEITEM FindItem(HWND tree, const std::wstring& caption) {
  for (HTREEITEM g = TreeView_GetRoot(tree); g; g = TreeView_GetNextSibling(tree, g))
    for (HTREEITEM c = TreeView_GetChild(tree, g); c; c = TreeView_GetNextSibling(tree, c))
      if (ItemText(tree, c) == caption) return c;
  return nullptr;
}

bool Contains(const std::vector<std::wstring>& list, const std::wstring& s) {
  for (const auto& x : list)
    if (x == s) return true;
  return false;
}

class TuneupPage : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    hwtest::WriteFreshConfig();
    before = Read();
  }
  void TearDown() override {
    if (form && form->Handle()) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    form.reset();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    // What the page leaves in the data folder, and the value as it was.
    for (const wchar_t* file : {hw::kOptIgnoreListFile, L"TuneupJournal.ini"})
      hw::FileSystem().DeleteFile(hw::Config().DataPath + file);
    Write(before);
  }
  // Opens the main window and its tuneup page, and waits for the first search.
  void OpenPage() {
    form = std::make_unique<hw::TFrmHWD>();
    ASSERT_TRUE(form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
    Pump(200);
    SendMessageW(form->PageButton(2), BM_CLICK, 0, 0);
    page = dynamic_cast<hw::TFrmOptimizer*>(hw::ui::TWindow::FromHandle(form->PageWindow(2)));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !page->Busy() && !page->Presenter().State().groups.empty(); }, 120000));
    tree = page->Tree();
  }
  HWND Control(const wchar_t* name) { return hw::ui::FindControl(page->Handle(), name); }
  // Ticks exactly one item through the tree, as Space on it does.
  void TickOnly(const std::wstring& caption) {
    SendMessageW(Control(L"btnnone"), BM_CLICK, 0, 0);
    HTREEITEM item = FindItem(tree, caption);
    ASSERT_NE(item, nullptr);
    TreeView_SelectItem(tree, item);
    SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
  }
  // Clicks a button that starts a job; any message box it ends with is
  // answered and its text kept.
  std::wstring RunJob(const wchar_t* button) {
    said.clear();
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [this](HWND box) {
      said = WindowText(hw::ui::FindControl(box, L"lblmessage"));
      PostMessageW(box, WM_CLOSE, 0, 0);
    });
    SendMessageW(Control(button), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil([this] { return !page->Busy(); }, 60000));
    Pump(300);
    return said;
  }
  const hw::TOptRowView* Row(const std::wstring& caption) {
    for (const auto& g : page->Presenter().State().groups)
      for (const auto& r : g.rows)
        if (r.caption == caption) return &r;
    return nullptr;
  }

  RawValue before;
  std::wstring said;
  std::unique_ptr<hw::TFrmHWD> form;
  hw::TFrmOptimizer* page = nullptr;
  HWND tree = nullptr;
};

TEST_F(TuneupPage, ListsWhatTheMachineAllows) {
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  EXPECT_TRUE(IsWindowVisible(page->Handle()));
  const Shown shown = ReadTree(tree);
  // Every item of the engine is listed once, under its category, and
  // only the items carry tick boxes.
  const hw::TOptSettingsHelper& engine = *page->Presenter().Engine();
  EXPECT_EQ(shown.items.size(), static_cast<std::size_t>(engine.Count()));
  EXPECT_EQ(shown.groups.size(), page->Presenter().State().groups.size());
  EXPECT_TRUE(Contains(shown.groups, L"System Stability"));
  EXPECT_TRUE(Contains(shown.items, kCaption));
  for (HTREEITEM g = TreeView_GetRoot(tree); g; g = TreeView_GetNextSibling(tree, g))
    EXPECT_EQ(TreeView_GetItemState(tree, g, TVIS_STATEIMAGEMASK), 0u) << hw::Narrow(ItemText(tree, g));
  // This prefix is Windows 7: the XP-only and the Windows 10-only items are not offered.
  EXPECT_FALSE(Contains(shown.items, L"Reduces \"check disk\" time to improve Windows boot-up speed"));
  EXPECT_FALSE(Contains(shown.items, L"DisableInsiderBuilds"));
  // Unoptimized recommended items come ticked; the count says how many are left.
  const hw::TOptPageState& s = page->Presenter().State();
  EXPECT_EQ(IsWindowEnabled(Control(L"btnoptimize")) != FALSE, s.optimizeEnabled);
  EXPECT_NE(WindowText(Control(L"lblinfo")).find(s.summary.count), std::wstring::npos);
  EXPECT_EQ(WindowText(Control(L"btnoptimize")), L"Optimize");
  EXPECT_EQ(WindowText(Control(L"btnDefault")), L"System Default");
}

TEST_F(TuneupPage, AppliesAndRestoresAnItemExactly) {
  // The user's own setting, neither the optimized nor the Windows default.
  const RawValue mine{true, REG_BINARY, {0x55, 0x00, 0x00, 0x00}};
  Write(mine);
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  ASSERT_NE(Row(kCaption), nullptr);
  EXPECT_EQ(Row(kCaption)->status, L"Unoptimized");

  TickOnly(kCaption);
  EXPECT_TRUE(Row(kCaption)->checked);
  EXPECT_TRUE(IsWindowEnabled(Control(L"btnoptimize")));
  EXPECT_EQ(RunJob(L"btnoptimize"), L"");
  EXPECT_EQ(Read(), (RawValue{true, REG_BINARY, {0, 0, 0, 0}}));
  EXPECT_EQ(Row(kCaption)->status, L"Optimized");
  EXPECT_FALSE(Row(kCaption)->checked);
  // Every item left unticked at the Optimize is remembered.
  const auto& ignored = page->Presenter().IgnoreList();
  EXPECT_EQ(ignored.size() + 1, static_cast<std::size_t>(page->Presenter().Engine()->Count()));
  EXPECT_FALSE(Contains(ignored, L"RemoveShotcut"));

  TickOnly(kCaption);
  EXPECT_FALSE(IsWindowEnabled(Control(L"btnoptimize")));   // only an optimized item is ticked
  EXPECT_EQ(RunJob(L"btnDefault"), L"Some changes will not come into effect until you reboot your PC.");
  EXPECT_EQ(Read(), mine);
  EXPECT_EQ(Row(kCaption)->status, L"Unoptimized");

}

TEST_F(TuneupPage, SearchFiltersTheList) {
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  const std::size_t all = ReadTree(tree).items.size();
  HWND search = Control(L"edtsearch");
  SetWindowTextW(search, L"SHORTCUT");
  Pump(50);
  Shown shown = ReadTree(tree);
  EXPECT_EQ(shown.items, std::vector<std::wstring>{kCaption});
  EXPECT_EQ(shown.groups, std::vector<std::wstring>{L"System Speedup"});
  SetWindowTextW(search, L"no item is called like this");
  Pump(50);
  EXPECT_TRUE(ReadTree(tree).groups.empty());
  SetWindowTextW(search, L"");
  Pump(50);
  EXPECT_EQ(ReadTree(tree).items.size(), all);
}

TEST_F(TuneupPage, HintIconTurnsHotUnderTheMouse) {
  ASSERT_NO_FATAL_FAILURE(OpenPage());
  std::wstring caption;
  for (const auto& g : page->Presenter().State().groups)
    for (const auto& r : g.rows)
      if (r.hasHint) caption = r.caption;
  if (caption.empty()) GTEST_SKIP() << "no power-plan item on this machine";
  HTREEITEM item = FindItem(tree, caption);
  ASSERT_NE(item, nullptr);
  TreeView_EnsureVisible(tree, item);
  RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const hw::TRect icon = Row(caption)->item->BtnRect;   // placed by the last paint
  ASSERT_GT(icon.Right, icon.Left);
  SendMessageW(tree, WM_MOUSEMOVE, 0, MAKELPARAM((icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2));
  EXPECT_TRUE(Row(caption)->hintHot);
  SendMessageW(tree, WM_MOUSEMOVE, 0, MAKELPARAM(icon.Left - 40, (icon.Top + icon.Bottom) / 2));
  EXPECT_FALSE(Row(caption)->hintHot);
}

}  // namespace
