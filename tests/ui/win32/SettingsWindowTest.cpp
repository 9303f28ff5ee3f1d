// The settings window driven for real under Wine: opened from the main
// window's menu, the category ticks changed, Ok and Cancel; the exclusion
// page and the user page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "common/TempFolder.h"
#include "scanner/CheckTypeManager.h"
#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/HttpPort.h"
#include "shell/Language.h"
#include "shell/Text.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "ui/uMain.h"
#include "ui/uSettings.h"
#include "ui/uSettingsPages.h"

namespace {

using hw::TSettingsPage;
using hwtest::Pump;
using hwtest::WindowText;

// Returns null when the handle belongs to no known window or to a window of another class, so
// callers check the result before they use it.
hw::TFrmSettings* SettingsOf(HWND window) { return dynamic_cast<hw::TFrmSettings*>(hw::ui::TWindow::FromHandle(window)); }

// The message is sent, not posted, so the button's handler has finished when this returns, along
// with a modal box that handler opened. Whatever is to answer such a box must therefore be armed
// before the click.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// Takes a copy of the ticks in the shared category table, in table order, so that a category
// constant such as hw::_Fonts also indexes the result.
std::vector<bool> Ticks() {
  std::vector<bool> t;
  for (int i = 0; i < hw::CheckTypes().GetCount(); ++i) t.push_back(hw::CheckTypes().GetEntry(i).Checked);
  return t;
}

class SettingsFromMainWindow : public testing::Test {
 protected:
  // The order matters: the fake HTTP goes in before the main window exists, and the configuration
  // file is replaced before the window is created. An ASSERT that fails here skips the test body,
  // but TearDown still runs.
  void SetUp() override {
    hwtest::UseRealWindows();
    // The main window's online jobs and "Check Now" reach no real host.
    http = std::make_shared<hw::FakeHttp>();
    hw::SetHttp(http);
    // The probe serves to learn the path of the configuration file for this environment; the old
    // file there is then deleted, so no test starts from what an earlier one saved.
    hw::TConfig probe(hw::ui::ProgramEnvironment());
    configFile = probe.ConfigFile;
    hw::FileSystem().DeleteFile(configFile);
    hw::Languages().Reset();
    hw::TMemIniFile ini;
    ini.WriteInteger(L"General", L"CheckNewVer", 3);
    ASSERT_TRUE(ini.SaveToFile(configFile));
    form = std::make_unique<hw::TFrmHWD>();
    ASSERT_TRUE(form->Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"test"}));
    Pump(200);
  }
  void TearDown() override {
    // The form can be missing when SetUp stopped early, and its handle can be gone when a test has
    // closed the main window itself, so both are checked.
    if (form && form->Handle()) SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    form.reset();
    MSG msg;
    // Messages still queued are thrown away without being dispatched, so that none of them, not
    // even a WM_QUIT, reaches the next test's message loops.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
  }
  // Opens the settings from the menu; `drive` runs inside the window's modal loop.
  void OpenSettings(std::function<void(hw::TFrmSettings&)> drive) {
    // Tells whether `drive` was reached at all. Without it, a settings window that never appeared
    // would leave the checks inside `drive` silently unrun.
    bool seen = false;
    // Armed before the menu command, because that command runs the modal loop and comes back after
    // the window has closed. For the same reason `drive` has to end the window, by Ok, Cancel or a
    // close.
    hwtest::WhenWindowAppears(hw::kSettingsWindowClass, [&](HWND w) {
      seen = true;
      hw::TFrmSettings* s = SettingsOf(w);
      ASSERT_NE(s, nullptr);
      drive(*s);
    });
    const auto& menu = form->BuildMenu();
    // Menu ids run upwards without gaps from kFirstMenuId, and ItemFor gives null past the last
    // one, which ends the search. The command is looked up by meaning, so the test does not depend
    // on the item's place in the menu.
    for (UINT id = hw::TFrmHWD::kFirstMenuId; const hw::TMenuItem* item = menu.ItemFor(id); ++id)
      if (item->Command == hw::TMenuCommand::Settings) {
        form->RunMenuCommand(id);
        break;
      }
    EXPECT_TRUE(seen);
    EXPECT_EQ(FindWindowW(hw::kSettingsWindowClass, nullptr), nullptr);   // gone after closing
  }
  // Leaves the window open with one pending change. It chooses the Area page first, since the page
  // and its list do not exist before that, and it requires Fonts to be ticked on entry, so a
  // second call in a new window also proves that the earlier change was dropped.
  static void UntickFonts(hw::TFrmSettings& s) {
    Click(s.PageButton(TSettingsPage::Area));
    HWND list = hw::ui::FindControl(s.PageWindow(TSettingsPage::Area), L"lsttype");
    ASSERT_NE(list, nullptr);
    // With one row for each category, the category constant can be used as the row number below.
    ASSERT_EQ(ListView_GetItemCount(list), hw::CheckTypes().GetCount());
    ASSERT_TRUE(ListView_GetCheckState(list, hw::_Fonts));
    ListView_SetCheckState(list, hw::_Fonts, FALSE);
  }

  std::wstring configFile;
  std::unique_ptr<hw::TFrmHWD> form;
  std::shared_ptr<hw::FakeHttp> http;
};

TEST_F(SettingsFromMainWindow, OkStoresTheTicksAndReloadsTheCleanerPage) {
  const auto before = Ticks();
  // If Fonts were unticked already, the rest of the test would pass without showing any change.
  ASSERT_TRUE(before[hw::_Fonts]);
  OpenSettings([](hw::TFrmSettings& s) {
    // Opens on "General"; pages are made when first chosen.
    EXPECT_EQ(WindowText(s.Handle()), L"Settings");
    EXPECT_TRUE(IsWindowVisible(s.PageWindow(TSettingsPage::General)));
    EXPECT_TRUE(hw::ui::IsButtonSelected(s.PageButton(TSettingsPage::General)));
    EXPECT_EQ(s.PageWindow(TSettingsPage::Area), nullptr);
    const wchar_t* captions[] = {L"General", L"Area", L"Auto Run", L"ExClusion", L"User"};
    // The page values start at 1, so index 0 is General and index 4 is User.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(WindowText(s.PageButton(static_cast<TSettingsPage>(i + 1))), captions[i]);
    UntickFonts(s);
    // Each row shows its category's picture, from the list the cleaner page's tree uses.
    HWND list = hw::ui::FindControl(s.PageWindow(TSettingsPage::Area), L"lsttype");
    HIMAGELIST images = ListView_GetImageList(list, LVSIL_SMALL);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), hw::kScanTypeCount);
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
      LVITEMW item{};
      // The list view fills in just the fields named in the mask, here the picture's index.
      item.mask = LVIF_IMAGE;
      item.iItem = i;
      ASSERT_TRUE(ListView_GetItem(list, &item));
      EXPECT_EQ(item.iImage, hw::CheckTypes().GetEntry(i).image) << i;
    }
    EXPECT_TRUE(hw::CheckTypes().GetEntry(hw::_Fonts).Checked);   // not before Ok
    // Choosing Area has hidden the General page; the pages take turns in the same window.
    EXPECT_FALSE(IsWindowVisible(s.PageWindow(TSettingsPage::General)));
    Click(hw::ui::FindControl(s.Handle(), L"btnOk"));
  });
  // The expected state is the old one with a single tick changed, so an Ok that disturbed another
  // category would fail as well.
  auto after = before;
  after[hw::_Fonts] = false;
  EXPECT_EQ(Ticks(), after);
  // One Ok means one reload of the cleaner page, not one for each category.
  EXPECT_EQ(form->CleanerPageReloads(), 1);

  // Saved with the rest of the configuration when the main window closes.
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  hw::TMemIniFile saved;
  ASSERT_TRUE(saved.LoadFromFile(configFile));
  // Each default is the opposite of the expected value, so a key missing from the file fails the
  // test instead of passing by its default.
  EXPECT_FALSE(saved.ReadBool(L"Type", L"Fonts", true));
  EXPECT_TRUE(saved.ReadBool(L"Type", L"Activex", false));
  // The category table outlives the fixture, so the tick is put back for the tests that run after
  // this one in the same process.
  hw::CheckTypes().GetEntry(hw::_Fonts).Checked = true;
}

// Leaves the window in three ways, each with a change pending. Because UntickFonts insists on a
// ticked Fonts row, the second and third rounds also show that the round before left nothing
// behind in the table.
TEST_F(SettingsFromMainWindow, CancelEscAndCloseChangeNothing) {
  const auto before = Ticks();
  OpenSettings([](hw::TFrmSettings& s) {
    UntickFonts(s);
    Click(hw::ui::FindControl(s.Handle(), L"btnCancel"));
  });
  OpenSettings([](hw::TFrmSettings& s) {
    UntickFonts(s);
    // Esc as a user's key, to the focused list through the modal loop.
    SetFocus(hw::ui::FindControl(s.PageWindow(TSettingsPage::Area), L"lsttype"));
    // Posted, so that the key passes through the modal loop, where dialog keys are handled. Sent
    // straight to the list, it would reach the list's own window procedure and bypass that
    // handling. The focus is set first because GetFocus supplies the target.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0);
  });
  OpenSettings([](hw::TFrmSettings& s) {
    UntickFonts(s);
    SendMessageW(s.Handle(), WM_CLOSE, 0, 0);   // the frame's close button
  });
  EXPECT_EQ(Ticks(), before);
  EXPECT_EQ(form->CleanerPageReloads(), 0);
}

// The refusal is a message box over the settings window; after it the
// window is still open and usable, and Cancel then changes nothing.
TEST_F(SettingsFromMainWindow, OkWithNoCategoryShowsTheErrorAndStaysOpen) {
  const auto before = Ticks();
  std::wstring error;
  bool usableAfterError = false;
  OpenSettings([&](hw::TFrmSettings& s) {
    Click(s.PageButton(TSettingsPage::Area));
    Click(hw::ui::FindControl(s.PageWindow(TSettingsPage::Area), L"btnnone"));
    // Armed before the click on Ok, which does not return until the message box has been answered.
    hwtest::AnswerMessageBox(s.Handle(), L"btnok", &error);
    Click(hw::ui::FindControl(s.Handle(), L"btnOk"));
    // A modal box disables its owner while it is open, so the enabled state shows that the
    // settings window was given back to the user.
    usableAfterError = !s.Ended() && IsWindowVisible(s.Handle()) && IsWindowEnabled(s.Handle());
    // Needed to end the modal loop; the refused Ok has left the window open.
    Click(hw::ui::FindControl(s.Handle(), L"btnCancel"));
  });
  EXPECT_EQ(error, L"Please choose at least one area to scan.");
  EXPECT_TRUE(usableAfterError);
  EXPECT_EQ(Ticks(), before);
  EXPECT_EQ(form->CleanerPageReloads(), 0);
}

// "Check Now" runs the main window's update check at once; its answer
// comes over the settings window, which keeps the keyboard afterwards.
TEST_F(SettingsFromMainWindow, CheckNowReportsOverTheSettingsWindow) {
  std::wstring report;
  HWND boxOwner = nullptr, activeAfter = nullptr, settingsWindow = nullptr;
  OpenSettings([&](hw::TFrmSettings& s) {
    settingsWindow = s.Handle();
    // The watch that led here was cleared before `drive` was called, so the single watch slot is
    // free for the message box.
    hwtest::WhenWindowAppears(hw::ui::kMessageDlgClass, [&](HWND box) {
      // Owner and text are read before the click on the button, since the box is gone after it.
      boxOwner = GetWindow(box, GW_OWNER);
      report = WindowText(hw::ui::FindControl(box, L"lblmessage"));
      Click(hw::ui::FindControl(box, L"btnok"));
      // The wait lets the box close and the activation settle before the active window is read.
      // The delayed function then presses Cancel, which ends the settings window and lets
      // OpenSettings return; the captured locals live until then.
      hwtest::AfterDelay(300, [&] {
        activeAfter = GetActiveWindow();
        Click(hw::ui::FindControl(settingsWindow, L"btnCancel"));
      });
    });
    Click(hw::ui::FindControl(s.PageWindow(TSettingsPage::General), L"btnchecknew"));
  });
  EXPECT_EQ(report, L"No effective update found.");
  // The fake HTTP has recorded a request, so the answer came from a real check and not from a
  // shortcut.
  ASSERT_FALSE(http->sent.empty());
  EXPECT_EQ(boxOwner, settingsWindow);
  EXPECT_EQ(activeAfter, settingsWindow);
  // The main window is usable again once the settings window that covered it has ended.
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

// The window on its own, over a configuration of this prefix, with the
// file dialogs answered by the test.
class SettingsWindow : public testing::Test {
 protected:
  // These tests use their own category table, set to the recommended ticks, and a fixed list of
  // two users, so they neither depend on the shared table nor on the accounts of the machine. The
  // first user is the one the user page treats as the current one.
  void SetUp() override {
    hwtest::UseRealWindows();
    config = std::make_unique<hw::TConfig>(hw::ui::ProgramEnvironment());
    for (int i = 0; i < table.GetCount(); ++i) table.GetEntry(i).Checked = table.GetEntry(i).Recommended;
    users = {{true, L"me", L"S-1-5-21-0-0-0-1000", L"C:\\users\\me", true}, {false, L"other", L"S-1", L"", false}};
  }
  // The window is shown without a modal loop, so a test works on it directly and asks Ended()
  // whether Ok was accepted. The hook hands back `picked` whatever it is asked; tests that open no
  // file dialog pass an empty string.
  std::unique_ptr<hw::TFrmSettings> Make(std::wstring picked) {
    hw::TSettingsHooks hooks;
    hooks.PickTextFile = [picked](HWND, bool) { return picked; };
    auto s = std::make_unique<hw::TFrmSettings>(*config, table, users, true, hooks);
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(s->Create(nullptr));
    ShowWindow(s->Handle(), SW_SHOW);
    return s;
  }
  static std::vector<std::wstring> ListItems(HWND list) {
    std::vector<std::wstring> items;
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT is not told the size of the buffer, so the entries used in these tests must
      // stay under 512 characters.
      wchar_t text[512] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    return items;
  }

  hwtest::TempFolder dir;
  std::unique_ptr<hw::TConfig> config;
  hw::TCheckTypeManager table;
  std::vector<hw::TUserInfo> users;
};

TEST_F(SettingsWindow, ExclusionPageRemovesAndSavesOnOk) {
  // Filled before the window is made, so that the page has entries to show.
  config->ExList = {L"HKEY_USERS\\Old", L"a*b*", L"HKEY_CURRENT_USER\\New"};
  auto s = Make(L"");
  Click(s->PageButton(TSettingsPage::Exclusion));
  HWND page = s->PageWindow(TSettingsPage::Exclusion);
  HWND list = hw::ui::FindControl(page, L"lstexclsion");
  HWND remove = hw::ui::FindControl(page, L"btnRemove");
  EXPECT_EQ(ListItems(list), config->ExList);
  EXPECT_FALSE(IsWindowEnabled(remove));

  SendMessageW(list, LB_SETSEL, TRUE, 0);
  // Selecting by message raises no LBN_SELCHANGE, unlike a user's click, so the notification is
  // sent by hand; the Remove button is enabled in answer to it.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_TRUE(IsWindowEnabled(remove));
  Click(remove);
  EXPECT_EQ(ListItems(list), (std::vector<std::wstring>{L"a*b*", L"HKEY_CURRENT_USER\\New"}));
  EXPECT_EQ(config->ExList.size(), 3u);   // until Ok

  Click(hw::ui::FindControl(s->Handle(), L"btnOk"));
  EXPECT_TRUE(s->Ended());
  EXPECT_EQ(config->ExList, (std::vector<std::wstring>{L"a*b*", L"HKEY_CURRENT_USER\\New"}));
}

TEST_F(SettingsWindow, UserPageFollowsTheRadios) {
  // Neither all users nor a list of names: the page then starts on the current user's radio, with
  // row 0 ticked and the list disabled.
  config->AllUsers = false;
  config->UsersList.clear();
  auto s = Make(L"");
  Click(s->PageButton(TSettingsPage::User));
  HWND page = s->PageWindow(TSettingsPage::User);
  HWND list = hw::ui::FindControl(page, L"lstUser");
  ASSERT_EQ(ListView_GetItemCount(list), 2);
  EXPECT_TRUE(ListView_GetCheckState(list, 0));
  EXPECT_FALSE(ListView_GetCheckState(list, 1));
  EXPECT_FALSE(IsWindowEnabled(list));
  EXPECT_EQ(SendMessageW(hw::ui::FindControl(page, L"rdcuser"), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The radio for all users ticks the other user too, and that tick stays when the next radio
  // opens the list for editing.
  Click(hw::ui::FindControl(page, L"rdauser"));
  EXPECT_TRUE(ListView_GetCheckState(list, 1));
  Click(hw::ui::FindControl(page, L"rdusers"));
  EXPECT_TRUE(IsWindowEnabled(list));
  ListView_SetCheckState(list, 0, FALSE);   // the current user stays ticked
  EXPECT_TRUE(ListView_GetCheckState(list, 0));
  Click(hw::ui::FindControl(s->Handle(), L"btnOk"));
  // Row 0 refused to be unticked and row 1 kept its tick from the step before, so both names are
  // stored even though all users is not the final choice.
  EXPECT_EQ(config->UsersList, (std::vector<std::wstring>{L"me", L"other"}));
  EXPECT_FALSE(config->AllUsers);
}

}  // namespace

namespace {

// The keyword dialog over the settings window, answered once with `act`.
void AnswerKeywordDialog(HWND settings, std::function<void(HWND dialog, HWND edit)> act) {
  // `act` is captured by value because it runs later, from a timer, when this function has
  // returned. The owner narrows the search to a dialog of this settings window. The caller's
  // locals used in `act` must live until the click that opens the dialog returns.
  hwtest::WhenOwnedWindowAppears(settings, hw::kInputWindowClass, [act](HWND dialog) {
    HWND edit = hw::ui::FindControl(dialog, L"edtinput");
    ASSERT_NE(edit, nullptr);
    act(dialog, edit);
  });
}

TEST_F(SettingsWindow, KeywordDialogAddsAnExclusionThatOkSaves) {
  config->ExList = {L"HKEY_USERS\\Old"};
  auto s = Make(L"");
  Click(s->PageButton(TSettingsPage::Exclusion));
  HWND page = s->PageWindow(TSettingsPage::Exclusion);
  HWND list = hw::ui::FindControl(page, L"lstexclsion");
  HWND add = hw::ui::FindControl(page, L"btnAdd");

  // Ok waits for a text; Enter in the edit acts as Ok; wildcards are tidied.
  bool okAtFirst = true, okWithText = false;
  // Filled inside the dialog and checked after it has closed, so a dialog that never appeared
  // shows up as empty texts.
  std::wstring caption, prompt;
  AnswerKeywordDialog(s->Handle(), [&](HWND dialog, HWND edit) {
    caption = WindowText(dialog);
    prompt = WindowText(hw::ui::FindControl(dialog, L"lblprompt"));
    okAtFirst = IsWindowEnabled(hw::ui::FindControl(dialog, L"btnok"));
    // Each run of wildcards shrinks to one star: \"**\" becomes \"*\" and \"?*\" becomes \"*\", so
    // \"a**b?*\" is listed as \"a*b*\".
    SetWindowTextW(edit, L"a**b?*");
    okWithText = IsWindowEnabled(hw::ui::FindControl(dialog, L"btnok"));
    // Posted for the dialog's own message loop, which turns Enter into Ok after this function has
    // returned.
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(edit, WM_KEYUP, VK_RETURN, 0);
  });
  Click(add);
  EXPECT_EQ(caption, L"Information");
  EXPECT_EQ(prompt, L"Please enter your keyword:");
  EXPECT_FALSE(okAtFirst);
  EXPECT_TRUE(okWithText);
  EXPECT_EQ(ListItems(list), (std::vector<std::wstring>{L"HKEY_USERS\\Old", L"a*b*"}));

  // The same entry in other letters and blanks is refused with a message box.
  std::wstring error;
  AnswerKeywordDialog(s->Handle(), [&](HWND dialog, HWND edit) {
    SetWindowTextW(edit, L" A*B* ");
    // The refusal is owned by the settings window and not by the keyword dialog, so that is the
    // owner to look for. It is armed before the click, which waits for the box.
    hwtest::AnswerMessageBox(s->Handle(), L"btnok", &error);
    Click(hw::ui::FindControl(dialog, L"btnok"));
  });
  Click(add);
  // \" A*B* \" equals the listed \"a*b*\" once the blanks are trimmed and the case is ignored.
  EXPECT_EQ(error, L"The item has listed in the lst.");

  // Cancel adds nothing.
  AnswerKeywordDialog(s->Handle(), [&](HWND dialog, HWND edit) {
    SetWindowTextW(edit, L"HKEY_USERS\\Cancelled");
    Click(hw::ui::FindControl(dialog, L"btncancel"));
  });
  Click(add);
  EXPECT_EQ(ListItems(list), (std::vector<std::wstring>{L"HKEY_USERS\\Old", L"a*b*"}));
  EXPECT_TRUE(IsWindowEnabled(s->Handle()));
  // The added entry lives in the page's list; the configuration still holds the single old one.
  EXPECT_EQ(config->ExList.size(), 1u);   // until Ok

  Click(hw::ui::FindControl(s->Handle(), L"btnOk"));
  EXPECT_TRUE(s->Ended());
  EXPECT_EQ(config->ExList, (std::vector<std::wstring>{L"HKEY_USERS\\Old", L"a*b*"}));
}

// A picked file of good, bad and repeated lines: the good ones are listed,
// and a report over the window says what was left out.
TEST_F(SettingsWindow, ImportReportsWhatItLeftOut) {
  config->ExList = {L"HKEY_USERS\\Old"};
  // Six lines that give two of each outcome. Good and Good* are added; the plain text and the line
  // with \"=1\" are left out; Old repeats an entry that was there before, and the last line
  // repeats the first of this same file in other letters and with blanks.
  dir.WriteText(L"picked.txt",
                L"HKEY_CURRENT_USER\\Software\\Good\r\n"
                L"not a registry path\r\n"
                L"HKEY_USERS\\Old\r\n"
                L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Good*\r\n"
                L"HKEY_CURRENT_USER\\Software\\Bad=1\r\n"
                L" hkey_current_user\\software\\good \r\n",
                hw::TextEncoding::Utf8);
  auto s = Make(dir / L"picked.txt");
  Click(s->PageButton(TSettingsPage::Exclusion));
  HWND page = s->PageWindow(TSettingsPage::Exclusion);
  std::wstring report;
  // The report is modal, so its answer is prepared before the import button is pressed.
  hwtest::AnswerMessageBox(s->Handle(), L"btnok", &report);
  Click(hw::ui::FindControl(page, L"btnimport"));
  EXPECT_EQ(report,
            L"2 entries were added to the exclusion list.\r\n"
            L"2 lines were left out: only registry paths that start with a root key such as HKEY_LOCAL_MACHINE are "
            L"taken.\r\n"
            L"2 entries were listed already.");
  // The old entry stays first and the new ones follow in the order of the file, in the spelling of
  // their first appearance.
  EXPECT_EQ(ListItems(hw::ui::FindControl(page, L"lstexclsion")),
            (std::vector<std::wstring>{L"HKEY_USERS\\Old", L"HKEY_CURRENT_USER\\Software\\Good",
                                       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Good*"}));
  EXPECT_TRUE(IsWindowEnabled(hw::ui::FindControl(page, L"btnExport")));
}

}  // namespace
