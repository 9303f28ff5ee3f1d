// The control kit under Wine: the message box's answers, layout at two
// DPIs, the switch, the pictures, localisation and the window-thread call.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "WindowTestSupport.h"
#include "common/TempFolder.h"
#include "shell/Language.h"
#include "ui/kit/CheckTree.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Layout.h"
#include "ui/kit/Localize.h"
#include "ui/kit/MessageDlg.h"
#include "ui/kit/Modal.h"
#include "ui/kit/Theme.h"

namespace {

using hwtest::WindowText;

// A plain kit window to put controls on.
class THost : public hw::ui::TWindow {
 public:
  bool Make(int w = 400, int h = 300) {
    RegisterWindowClass(L"HwTestHost");
    return CreateWindowFor(WS_EX_CONTROLPARENT, L"HwTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, w,
                           h, nullptr);
  }
  std::vector<std::pair<int, int>> commands;   // id, code

 protected:
  LRESULT HandleMessage(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_COMMAND) commands.push_back({LOWORD(w), HIWORD(w)});
    return TWindow::HandleMessage(m, w, l);
  }
};

TEST(Kit, MessageDlgAnswersThePressedButton) {
  hwtest::UseRealWindows();
  THost owner;
  ASSERT_TRUE(owner.Make());
  struct Row {
    const char* name;
    int type, buttons;
    const wchar_t* title;
    const wchar_t* press;   // a button's name, or "enter" / "esc"
    int result;
  } rows[] = {
      {"yes", 3, hw::ui::mbYesNo, L"Confirm", L"btnyes", IDYES},
      {"no", 3, hw::ui::mbYesNo, L"Confirm", L"btnno", IDNO},
      {"enter presses the first", 0, hw::ui::mbYesNo, L"Warning", L"enter", IDYES},
      {"esc on yes/no", 1, hw::ui::mbYesNo, L"Error", L"esc", IDNO},
      {"ok", 2, hw::ui::mbOK, L"Information", L"btnok", IDOK},
      {"cancel", 2, hw::ui::mbOKCancel, L"Information", L"btncancel", IDCANCEL},
      {"esc with cancel", 2, hw::ui::mbOKCancel, L"Information", L"esc", IDCANCEL},
      {"closed by its frame", 3, hw::ui::mbYesNo, L"Confirm", L"close", IDNO},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::wstring title;
    bool ownerDisabled = false;
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
      title = WindowText(box);
      // Every button is on show, inside the box, beside the others.
      RECT client;
      GetClientRect(box, &client);
      for (const wchar_t* name : {L"btnyes", L"btnno", L"btnok", L"btncancel"}) {
        HWND b = hw::ui::FindControl(box, name);
        if (!b) continue;
        RECT r;
        GetWindowRect(b, &r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(IsWindowVisible(b)) << testing::PrintToString(std::wstring(name));
        EXPECT_GT(r.right - r.left, 20) << testing::PrintToString(std::wstring(name));
        EXPECT_LE(r.right, client.right) << testing::PrintToString(std::wstring(name));
        EXPECT_GE(r.left, 0) << testing::PrintToString(std::wstring(name));
        // Drawn: a point inside the button, off its caption, has the button's colour.
        UpdateWindow(b);
        HDC dc = GetDC(b);
        const COLORREF inside = GetPixel(dc, 6, (r.bottom - r.top) / 2);
        ReleaseDC(b, dc);
        EXPECT_NE(inside, hw::ui::CurrentTheme().Back) << testing::PrintToString(std::wstring(name));
      }
      ownerDisabled = !IsWindowEnabled(owner.Handle());
      const std::wstring press = r.press;
      if (press == L"enter" || press == L"esc") {
        // Keys go to the focused control as a user's would.
        const WPARAM key = press == L"enter" ? VK_RETURN : VK_ESCAPE;
        PostMessageW(GetFocus(), WM_KEYDOWN, key, 0);
        PostMessageW(GetFocus(), WM_KEYUP, key, 0);
      } else if (press == L"close") {
        PostMessageW(box, WM_CLOSE, 0, 0);
      } else {
        HWND b = hw::ui::FindControl(box, r.press);
        ASSERT_NE(b, nullptr);
        SendMessageW(b, BM_CLICK, 0, 0);
      }
    });
    EXPECT_EQ(hw::ui::ShowMessageDlg(r.type, L"Remove the selected entries?", r.buttons, owner.Handle()), r.result);
    EXPECT_EQ(title, r.title);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_EQ(FindWindowW(L"HwDimMask", nullptr), nullptr);   // the mask went with the box
  }
}

// A box asked for over a window that another box holds disabled (a late
// report) goes over that box, which has the keyboard again afterwards.
TEST(Kit, ModalOverADisabledOwnerGoesOverItsModalWindow) {
  hwtest::UseRealWindows();
  THost owner;
  ASSERT_TRUE(owner.Make());
  HWND first = nullptr, secondOwner = nullptr, activeAfter = nullptr;
  hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
    first = box;
    // The second box is any box that is not the first.
    hwtest::AfterDelay(100, [&] {
      for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, hw::ui::kMessageDlgClass, nullptr)) != nullptr;)
        if (w != first) {
          secondOwner = GetWindow(w, GW_OWNER);
          SendMessageW(hw::ui::FindControl(w, L"btnok"), BM_CLICK, 0, 0);
        }
    });
    EXPECT_EQ(hw::ui::ShowMessageDlg(2, L"Late report", hw::ui::mbOK, owner.Handle()), IDOK);
    activeAfter = GetActiveWindow();
    SendMessageW(hw::ui::FindControl(box, L"btnok"), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(hw::ui::ShowMessageDlg(2, L"First", hw::ui::mbOK, owner.Handle()), IDOK);
  EXPECT_EQ(secondOwner, first);
  EXPECT_EQ(activeAfter, first);
  EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
}

TEST(Kit, LayoutKeepsProportionsAtAnyDpi) {
  hwtest::UseRealWindows();
  THost host;
  ASSERT_TRUE(host.Make());
  HWND a = hw::ui::CreateLabel(host.Handle(), L"a", L"a");
  HWND b = hw::ui::CreateLabel(host.Handle(), L"b", L"b");
  hw::ui::TLayout layout;
  layout.SetDesignSize(400, 300);
  layout.Add(a, {10, 10, 110, 40});                                   // left and top
  layout.Add(b, {10, 250, 390, 290}, hw::ui::akLeft | hw::ui::akRight | hw::ui::akBottom);   // stretched along the bottom
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    SetWindowPos(host.Handle(), nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
    RECT want{0, 0, MulDiv(500, dpi, 96), MulDiv(300, dpi, 96)};
    AdjustWindowRectEx(&want, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
    SetWindowPos(host.Handle(), nullptr, 0, 0, want.right - want.left, want.bottom - want.top, SWP_NOMOVE | SWP_NOZORDER);
    layout.Apply(host.Handle(), dpi);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    MapWindowPoints(nullptr, host.Handle(), reinterpret_cast<POINT*>(&ra), 2);
    MapWindowPoints(nullptr, host.Handle(), reinterpret_cast<POINT*>(&rb), 2);
    EXPECT_EQ(ra.left, MulDiv(10, dpi, 96));
    EXPECT_EQ(ra.right - ra.left, MulDiv(110, dpi, 96) - MulDiv(10, dpi, 96));
    // 100 units wider than designed: the stretched one takes it all.
    EXPECT_EQ(rb.right, MulDiv(490, dpi, 96));
    EXPECT_EQ(rb.top, MulDiv(250, dpi, 96));
  }
  const auto cells = hw::ui::Row({0, 0, 300, 20}, {50, 0, 0}, 10);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[1].left, 60);
  EXPECT_EQ(cells[1].right, 175);
  EXPECT_EQ(cells[2].right, 300);
}

TEST(Kit, SwitchPicturesAndSpinnerKeepTheirState) {
  hwtest::UseRealWindows();
  THost host;
  ASSERT_TRUE(host.Make());
  HWND sw = hw::ui::CreateSwitch(host.Handle(), 42, L"switch1");
  EXPECT_FALSE(hw::ui::GetSwitch(sw));
  SendMessageW(sw, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_TRUE(hw::ui::GetSwitch(sw));
  SendMessageW(sw, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(hw::ui::GetSwitch(sw));
  ASSERT_EQ(host.commands.size(), 2u);
  EXPECT_EQ(host.commands[0], std::make_pair(42, static_cast<int>(BN_CLICKED)));

  HWND picture = hw::ui::CreateStatusPicture(host.Handle(), L"imgstatus");
  for (int s : {0, 1, 2, 3}) {
    hw::ui::SetPictureState(picture, s);
    EXPECT_EQ(hw::ui::GetPictureState(picture), s);
  }
  hw::ui::SetPictureState(picture, 9);   // out of range: idle
  EXPECT_EQ(hw::ui::GetPictureState(picture), 0);

  HWND spinner = hw::ui::CreateSpinner(host.Handle(), L"spinner");
  hw::ui::SetSpinnerFrame(spinner, 11);
  SendMessageW(spinner, WM_TIMER, 1, 0);   // one tick
  EXPECT_EQ(hw::ui::GetSpinnerFrame(spinner), 0);
  hw::ui::SetSpinnerRunning(spinner, true);
  hwtest::PumpUntil([&] { return hw::ui::GetSpinnerFrame(spinner) >= 3; }, 3000);
  EXPECT_GE(hw::ui::GetSpinnerFrame(spinner), 3);
  hw::ui::SetSpinnerRunning(spinner, false);

  HWND rich = hw::ui::CreateRichLabel(host.Handle(), L"lblfound");
  hw::ui::SetRichText(rich, {{L"12 ", true, RGB(20, 183, 4)}, {L"errors found."}});
  EXPECT_EQ(WindowText(rich), L"12 errors found.");   // what screen readers read
}

TEST(Kit, LocalizeWalkAndBackToEnglish) {
  hwtest::UseRealWindows();
  hwtest::TempFolder dir;
  dir.WriteText(L"Languages\\German.ini",
                L"[Translation]\r\nFrmTest.Caption=Testfenster\r\nFrmTest.btnScan.Caption=Pr\u00FCfen\r\n",
                hw::TextEncoding::Utf16Le);
  THost host;
  ASSERT_TRUE(host.Make());
  HWND scan = hw::ui::CreateButton(host.Handle(), 1, L"Scan", L"btnScan");
  HWND other = hw::ui::CreateLabel(host.Handle(), L"Untranslated", L"lblother");
  hw::Languages().SetActiveFile(dir / L"Languages\\German.ini");
  hw::ui::LocalizeWindow(host.Handle(), L"FrmTest");
  EXPECT_EQ(WindowText(host.Handle()), L"Testfenster");
  EXPECT_EQ(WindowText(scan), L"Pr\u00FCfen");
  EXPECT_EQ(WindowText(other), L"Untranslated");
  hw::Languages().SetActiveFile(dir / L"Languages\\Missing.ini");
  hw::ui::LocalizeWindow(host.Handle(), L"FrmTest");
  EXPECT_EQ(WindowText(scan), L"Scan");   // the English text comes back
  hw::Languages().Reset();
}

// Another window that spelled a name first in other letters changes
// neither finding the control nor its translation.
TEST(Kit, NamesWorkWhateverSpellingCameFirst) {
  hwtest::UseRealWindows();
  hwtest::TempFolder dir;
  dir.WriteText(L"Languages\\German.ini", L"[Translation]\r\nFrmTest.btnProbeCancel.Caption=Abbrechen\r\n",
                hw::TextEncoding::Utf16Le);
  THost first, second;
  ASSERT_TRUE(first.Make());
  ASSERT_TRUE(second.Make());
  hw::ui::CreateButton(first.Handle(), 2, L"Cancel", L"btnprobecancel");
  HWND cancel = hw::ui::CreateButton(second.Handle(), 2, L"Cancel", L"btnProbeCancel");
  EXPECT_EQ(hw::ui::FindControl(second.Handle(), L"btnProbeCancel"), cancel);
  hw::Languages().SetActiveFile(dir / L"Languages\\German.ini");
  hw::ui::LocalizeWindow(second.Handle(), L"FrmTest", false);
  EXPECT_EQ(WindowText(cancel), L"Abbrechen");
  hw::Languages().Reset();
}

TEST(Kit, RunOnWindowThreadFromAWorker) {
  hwtest::UseRealWindows();
  THost host;
  ASSERT_TRUE(host.Make());
  DWORD ranOn = 0;
  std::thread worker([&] { host.RunOnWindowThread([&] { ranOn = GetCurrentThreadId(); }); });
  worker.join();
  EXPECT_EQ(ranOn, 0u);   // queued, not run on the worker
  hwtest::PumpUntil([&] { return ranOn != 0; }, 2000);
  EXPECT_EQ(ranOn, GetCurrentThreadId());
  // A call queued for a window that is gone is dropped without running.
  bool ran = false;
  host.RunOnWindowThread([&] { ran = true; });
  DestroyWindow(host.Handle());
  hwtest::Pump(100);
  EXPECT_FALSE(ran);
}

}  // namespace

namespace {

// The check tree keeps branch and parents in line, and a click on a box or
// Space toggles it; the states stay readable from the standard tree view.
TEST(Kit, CheckTreeThreeStates) {
  hwtest::UseRealWindows();
  THost host;
  ASSERT_TRUE(host.Make());
  hw::ui::TCheckTree tree;
  ASSERT_TRUE(tree.Create(host.Handle(), 7, L"tvresult"));
  MoveWindow(tree.Handle(), 0, 0, 300, 200, TRUE);
  HTREEITEM com = tree.Add(nullptr, L"ActiveX/COM");
  HTREEITEM a = tree.Add(com, L"HKEY_CLASSES_ROOT\\CLSID\\{1}");
  HTREEITEM b = tree.Add(com, L"HKEY_CLASSES_ROOT\\CLSID\\{2}");
  HTREEITEM fonts = tree.Add(nullptr, L"Fonts");
  tree.SetState(a, hw::ui::csChecked);
  EXPECT_EQ(tree.State(com), hw::ui::csPartial);
  tree.SetState(b, hw::ui::csChecked);
  EXPECT_EQ(tree.State(com), hw::ui::csChecked);
  tree.SetState(com, hw::ui::csUnchecked);
  EXPECT_EQ(tree.State(a), hw::ui::csUnchecked);
  EXPECT_EQ(tree.State(b), hw::ui::csUnchecked);
  EXPECT_EQ(tree.State(fonts), hw::ui::csUnchecked);

  // Space on the selected item, then a click on a box, as a user does.
  host.commands.clear();
  TreeView_SelectItem(tree.Handle(), fonts);
  SendMessageW(tree.Handle(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(tree.State(fonts), hw::ui::csChecked);
  TreeView_Expand(tree.Handle(), com, TVE_EXPAND);
  RECT r{};
  ASSERT_TRUE(TreeView_GetItemRect(tree.Handle(), b, &r, TRUE));
  // The state box sits just left of the text.
  const LPARAM at = MAKELPARAM(r.left - 8, (r.top + r.bottom) / 2);
  SendMessageW(tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(tree.State(b), hw::ui::csChecked);
  EXPECT_EQ(tree.State(com), hw::ui::csPartial);
  ASSERT_EQ(host.commands.size(), 2u);
  EXPECT_EQ(host.commands[0], std::make_pair(7, static_cast<int>(hw::ui::kCheckChanged)));

  // What a screen reader or another process reads: the item's text and state image.
  wchar_t text[64] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_STATE;
  item.hItem = b;
  item.stateMask = TVIS_STATEIMAGEMASK;
  item.pszText = text;
  item.cchTextMax = 64;
  ASSERT_TRUE(TreeView_GetItem(tree.Handle(), &item));
  EXPECT_STREQ(text, L"HKEY_CLASSES_ROOT\\CLSID\\{2}");
  EXPECT_EQ((item.state & TVIS_STATEIMAGEMASK) >> 12, 2u);   // 2: ticked, as tree views with check boxes say
}

// Items without a box (a result's reason line, an empty category) stay out
// of the ticking rules in both directions.
TEST(Kit, CheckTreeItemsWithoutABox) {
  hwtest::UseRealWindows();
  THost host;
  ASSERT_TRUE(host.Make());
  hw::ui::TCheckTree tree;
  ASSERT_TRUE(tree.Create(host.Handle(), 7, L"tvresult"));
  HTREEITEM category = tree.Add(nullptr, L"Fonts", hw::ui::csNone);
  EXPECT_EQ(tree.State(category), hw::ui::csNone);
  HTREEITEM entry = tree.Add(category, L"HKEY_LOCAL_MACHINE\\Fonts\\x", hw::ui::csChecked);
  EXPECT_EQ(tree.State(category), hw::ui::csChecked);   // a box once it has a ticked child
  HTREEITEM reason = tree.Add(entry, L"Fonts File does not exist.", hw::ui::csNone);
  EXPECT_EQ(tree.State(entry), hw::ui::csChecked);      // the boxless line does not untick it
  tree.Toggle(entry);
  EXPECT_EQ(tree.State(entry), hw::ui::csUnchecked);
  EXPECT_EQ(tree.State(reason), hw::ui::csNone);
  EXPECT_EQ(tree.State(category), hw::ui::csUnchecked);
  tree.Toggle(reason);                                   // nothing to toggle
  EXPECT_EQ(tree.State(reason), hw::ui::csNone);
  EXPECT_EQ(tree.State(entry), hw::ui::csUnchecked);
}

}  // namespace
