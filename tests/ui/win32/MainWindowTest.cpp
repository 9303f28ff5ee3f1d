// The main window driven for real under Wine: its buttons and menu, page
// switching, the theme switch, and bad input at start.
#include <windows.h>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "frontend/AccessKeys.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/HttpPort.h"
#include "shell/Language.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/Theme.h"
#include "ui/uFeedback.h"
#include "ui/uMain.h"

namespace {

using hwtest::Pump;
using hwtest::WindowText;

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    hwtest::UseRealWindows();
    // The window's online jobs start at its first show: no test reaches a real host.
    hw::SetHttp(std::make_shared<hw::FakeHttp>());
    // The configuration of this prefix, written fresh by each test (the first run has its own test below).
    configFile = hwtest::WriteFreshConfig();
    ASSERT_FALSE(configFile.empty());
  }
  void TearDown() override {
    if (form && form->Handle()) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    form.reset();
    // The form's close posted WM_QUIT; take it so the next test's pumps run.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    hw::ui::SetDarkTheme(false);
  }
  void Open() {
    form = std::make_unique<hw::TFrmHWD>();
    ASSERT_TRUE(form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
    Pump(300);
  }
  // The command id of the first menu item with this command.
  UINT MenuId(hw::TMenuCommand command) {
    const auto& menu = form->BuildMenu();
    for (UINT id = hw::TFrmHWD::kFirstMenuId; const hw::TMenuItem* item = menu.ItemFor(id); ++id)
      if (item->Command == command) return id;
    ADD_FAILURE() << "no menu item";
    return 0;
  }
  COLORREF CentreColour() {
    HWND page = form->PageWindow(form->Presenter().State().Page);
    UpdateWindow(form->Handle());
    HDC dc = GetDC(page);
    const COLORREF c = GetPixel(dc, 4, 4);
    ReleaseDC(page, dc);
    return c;
  }

  std::wstring configFile;
  std::unique_ptr<hw::TFrmHWD> form;
};

TEST_F(MainWindow, OpensWithItsPageButtonsAndMenu) {
  Open();
  HWND h = form->Handle();
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(WindowText(h), L"Hivewarden 11");
  EXPECT_TRUE(form->Painted());
  const wchar_t* captions[] = {L"Registry Cleaner", L"System Tuneup", L"Registry Defrag"};
  for (int page = 1; page <= 3; ++page) {
    HWND b = form->PageButton(page);
    EXPECT_TRUE(IsWindowVisible(b));
    EXPECT_EQ(hw::WithoutAccessKey(WindowText(b)), captions[page - 1]);
  }
  HWND utilities = hw::ui::FindControl(h, L"btnAi");
  ASSERT_NE(utilities, nullptr);
  EXPECT_FALSE(IsWindowVisible(utilities));
  // Held above other windows only until the first show.
  EXPECT_TRUE(form->Presenter().State().Inited);
  EXPECT_FALSE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);

  HMENU menu = form->BuildMenu().Handle();
  ASSERT_NE(menu, nullptr);
  const struct { int index; const wchar_t* text; } items[] = {
      {0, L"Help Online\tF1"}, {1, L"Forum"}, {2, L"Home Page"}, {3, L"Contact us"},
      {5, L"Create a portable version"}, {6, L"Checks for new version"}, {8, L"Backup"},
      {9, L"Restore"}, {10, L"Settings"}, {12, L"Languages"}, {14, L"Style"}, {15, L"About.."},
  };
  EXPECT_EQ(GetMenuItemCount(menu), 16);
  for (const auto& i : items) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i.index), text, 128, MF_BYPOSITION);
    EXPECT_STREQ(text, i.text);
  }
  HMENU styles = GetSubMenu(menu, 14);
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(GetMenuItemCount(styles), 2);
  EXPECT_TRUE(GetMenuState(styles, 0, MF_BYPOSITION) & MF_CHECKED);   // "Default" in the light theme
  HMENU languages = GetSubMenu(menu, 12);
  ASSERT_NE(languages, nullptr);
  EXPECT_GE(GetMenuItemCount(languages), 1);   // at least "Translate to.."
}

TEST_F(MainWindow, PageButtonsSwitchPages) {
  Open();
  ASSERT_NE(form->PageWindow(1), nullptr);
  EXPECT_EQ(form->PageWindow(2), nullptr);   // made on first use
  for (int page : {2, 3, 1, 2}) {
    SCOPED_TRACE(page);
    SendMessageW(form->PageButton(page), BM_CLICK, 0, 0);
    Pump(50);
    EXPECT_EQ(form->Presenter().State().Page, page);
    for (int other = 1; other <= 3; ++other) {
      HWND w = form->PageWindow(other);
      if (other == page) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_EQ(GetParent(w), form->CentrePanel());
      } else if (w) {
        EXPECT_FALSE(IsWindowVisible(w));
      }
      EXPECT_EQ(hw::ui::IsButtonSelected(form->PageButton(other)), other == page);
    }
  }
  // The page fills the centre panel.
  RECT page, centre;
  GetClientRect(form->PageWindow(2), &page);
  GetClientRect(form->CentrePanel(), &centre);
  EXPECT_EQ(page.right, centre.right);
  EXPECT_EQ(page.bottom, centre.bottom);
}

TEST_F(MainWindow, ThemeSwitchRepaintsAndIsSaved) {
  Open();
  EXPECT_EQ(CentreColour(), RGB(0xFE, 0xFE, 0xFE));
  form->RunMenuCommand(MenuId(hw::TMenuCommand::StyleDark));
  Pump(100);
  EXPECT_TRUE(hw::ui::CurrentTheme().Dark);
  EXPECT_EQ(CentreColour(), RGB(0x27, 0x2C, 0x3C));
  HMENU styles = GetSubMenu(form->BuildMenu().Handle(), 14);
  EXPECT_TRUE(GetMenuState(styles, 1, MF_BYPOSITION) & MF_CHECKED);

  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  hw::TMemIniFile saved;
  ASSERT_TRUE(saved.LoadFromFile(configFile));
  EXPECT_EQ(saved.ReadString(L"General", L"Style", L""), L"Dark");

  // The next start opens dark.
  Open();
  EXPECT_TRUE(hw::ui::CurrentTheme().Dark);
  EXPECT_EQ(CentreColour(), RGB(0x27, 0x2C, 0x3C));
}

TEST_F(MainWindow, BusyKeepsTheTheme) {
  Open();
  form->Presenter().SetBusy(true);
  // The "IsRunning" message box is answered as soon as it shows.
  std::wstring shown;
  hwtest::WhenWindowAppears(L"HwMessageDlg", [&shown](HWND box) {
    shown = WindowText(hw::ui::FindControl(box, L"lblmessage"));
    SendMessageW(hw::ui::FindControl(box, L"btnok"), BM_CLICK, 0, 0);
  });
  form->RunMenuCommand(MenuId(hw::TMenuCommand::StyleDark));
  EXPECT_EQ(shown, L"The program is scanning, please wait for the scan done, and try again.");
  EXPECT_FALSE(hw::ui::CurrentTheme().Dark);
  EXPECT_EQ(CentreColour(), RGB(0xFE, 0xFE, 0xFE));
}

TEST_F(MainWindow, FirstRunAsksForABackupShortlyAfterTheShow) {
  hw::FileSystem().DeleteFile(configFile);
  std::wstring asked, title;
  bool answered = false;
  // The prompt is modal: it is answered from inside its own loop.
  hwtest::WhenWindowAppears(L"HwMessageDlg", [&](HWND box) {
    title = WindowText(box);
    asked = WindowText(hw::ui::FindControl(box, L"lblmessage"));
    SendMessageW(hw::ui::FindControl(box, L"btnno"), BM_CLICK, 0, 0);
    answered = true;
  });
  Open();
  hwtest::PumpUntil([&] { return answered; }, 5000);
  EXPECT_EQ(title, L"Confirm");
  EXPECT_NE(asked.find(L"first time you are using the program"), std::wstring::npos);

  // Closing after a first run asks for a rating; "Not interested" ends it.
  bool rated = false;
  hwtest::WhenWindowAppears(hw::kFeedbackWindowClass, [&](HWND f) {
    rated = true;
    SendMessageW(hw::ui::FindControl(f, L"btnno"), BM_CLICK, 0, 0);
  });
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(rated);
}

// Nonsense settings and a program folder without language files (and this
// test program without the icon resource): the window still opens, in
// English and with the defaults.
TEST_F(MainWindow, BadInputStillOpensWithEnglishAndDefaults) {
  const char garbage[] = "\xFF\xFE[\0G\0e\0\x01\xD8 not an ini file \x00\x00";
  hw::FileSystem().WriteFile(configFile, hw::Bytes(garbage, garbage + sizeof garbage));
  Open();
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(hw::WithoutAccessKey(WindowText(form->PageButton(1))), L"Registry Cleaner");
  EXPECT_FALSE(hw::ui::CurrentTheme().Dark);
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  form.reset();

  hw::TMemIniFile nonsense;
  nonsense.WriteString(L"General", L"Style", L"Purple");
  nonsense.WriteString(L"General", L"defaultlanguage", L"..\\..\\nowhere");
  nonsense.WriteString(L"General", L"CheckNewVer", L"-5");
  ASSERT_TRUE(nonsense.SaveToFile(configFile));
  Open();
  EXPECT_EQ(hw::WithoutAccessKey(WindowText(form->PageButton(2))), L"System Tuneup");
  EXPECT_FALSE(hw::ui::CurrentTheme().Dark);
}

}  // namespace
