// The corner notice, the tray icon, the about box, the error hint and the
// newsletter's fallback, driven under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "WindowTestSupport.h"
#include "frontend/Newsletter.h"
#include "frontend/SmallWindows.h"
#include "registry/RegHelpers.h"
#include "shell/FakeSystem.h"
#include "shell/SystemPort.h"
#include "shell/win32/Win32System.h"
#include "ui/kit/Controls.h"
#include "ui/uAbout.h"
#include "ui/uErrorHint.h"
#include "ui/uNewsletter.h"
#include "ui/uNotice.h"
#include "ui/uTrayIcon.h"

namespace {

using hwtest::WindowText;

// Covers the notice's place, size and texts first, then lets it run out by itself and checks that
// its form goes with it.
TEST(Notice, AppearsInTheCornerAndClosesByItselfWithItsForm) {
  hwtest::UseRealWindows();
  // The unattended form it closes together with itself.
  HWND form = CreateWindowExW(0, L"STATIC", L"autorun", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  hw::TFrmNotice notice;
  notice.TotalErrors = 12;
  notice.CleanErrors = 0;
  // The short time passed here replaces the normal wait of kNoticeCloseMs, ten seconds, so that
  // the run below ends well inside its limit of five.
  ASSERT_TRUE(notice.Create(form, 400));
  HWND h = notice.Handle();
  EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a
  // plain border alone is still no title bar.
  EXPECT_NE(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, WS_CAPTION);   // no title bar
  RECT r, work, client;
  GetWindowRect(h, &r);
  GetClientRect(h, &client);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The work area leaves out the taskbar, so the notice sits beside it and not beneath it.
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.bottom, work.bottom);
  // The sizes are given for 96 DPI and scaled to the window's own: a width of 200 would become 300
  // at 144 DPI.
  EXPECT_EQ(client.right, MulDiv(hw::kNoticeWidth, hw::ui::WindowDpi(h), 96));
  EXPECT_EQ(client.bottom, MulDiv(hw::kNoticeHeight, hw::ui::WindowDpi(h), 96));
  EXPECT_EQ(WindowText(hw::ui::FindControl(h, L"lbltitle")), L"Congratulations!");
  EXPECT_EQ(WindowText(hw::ui::FindControl(h, L"lblfound")), L"12 errors found.");
  EXPECT_EQ(WindowText(hw::ui::FindControl(h, L"lblfixed")), L"0 errors have been cleaned.");

  const ULONGLONG start = GetTickCount64();
  notice.Run();   // returns when the notice closed itself
  EXPECT_LT(GetTickCount64() - start, 5000u);
  EXPECT_FALSE(IsWindow(h));
  // Gives the form time to handle its close message before it is looked for.
  hwtest::Pump(100);
  EXPECT_FALSE(IsWindow(form));   // the unattended form was closed with it
  EXPECT_EQ(hw::kNoticeCloseMs, 10000u);
}

TEST(TrayIcon, AddedReAddedForANewTaskbarAndRemoved) {
  hwtest::UseRealWindows();
  hw::TOrvaTrayIcon icon;
  ASSERT_NE(icon.Handle(), nullptr);
  // The id is taken from the window handle, cut to 32 bits, which keeps the icons of different
  // windows apart.
  EXPECT_EQ(icon.Data().uID, static_cast<UINT>(reinterpret_cast<UINT_PTR>(icon.Handle())));
  // WM_USER is 1024, so this is WM_USER + 1.
  EXPECT_EQ(icon.Data().uCallbackMessage, 1025u);
  ASSERT_TRUE(icon.SetVisible(true));
  EXPECT_TRUE(icon.Visible());
  EXPECT_NE(icon.Data().hIcon, nullptr);

  icon.SetHint(L"Hivewarden is cleaning");
  EXPECT_TRUE(icon.Data().uFlags & NIF_TIP);
  // An empty hint drops the tip flag instead of showing an empty tip.
  icon.SetHint(L"");
  EXPECT_FALSE(icon.Data().uFlags & NIF_TIP);

  // The shell announces a new taskbar: the icon is put back.
  SendMessageW(icon.Handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(icon.Visible());
  // A copy, because the call wants a writable structure. NIM_MODIFY succeeds just for an icon the
  // shell holds, which makes it a test of presence.
  NOTIFYICONDATAW probe = icon.Data();
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe));   // the shell knows it

  icon.ShowBalloon(L"Hivewarden", L"Done", NIIF_INFO);
  // NIIF_INFO is 1 and 0x80 asks the shell to respect quiet time, so the flags are 0x81.
  EXPECT_EQ(icon.Data().dwInfoFlags, static_cast<DWORD>(NIIF_INFO + 0x80));
  // The event comes in lParam; 1028 is WM_USER + 4, NIN_BALLOONTIMEOUT. Clearing NIF_INFO keeps a
  // later update from showing the old balloon again.
  SendMessageW(icon.Handle(), hw::kTrayCallbackMessage, 0, 1028);   // balloon timed out
  EXPECT_FALSE(icon.Data().uFlags & NIF_INFO);

  int clicks = 0;
  icon.OnClick = [&] { ++clicks; };
  // A click needs a press and then a release on the icon. This lone release counts for nothing, so
  // the total below is one, not two.
  SendMessageW(icon.Handle(), hw::kTrayCallbackMessage, 0, WM_LBUTTONUP);   // no press before: no click
  SendMessageW(icon.Handle(), hw::kTrayCallbackMessage, 0, WM_LBUTTONDOWN);
  SendMessageW(icon.Handle(), hw::kTrayCallbackMessage, 0, WM_LBUTTONUP);
  EXPECT_EQ(clicks, 1);

  ASSERT_TRUE(icon.SetVisible(false));
  EXPECT_FALSE(icon.Visible());
  probe = icon.Data();
  // The same probe as above must now fail, since the shell has dropped the icon.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &probe));   // gone from the shell
}

// Wine here has no HTML engine: the page goes to the default browser, and
// the emulation entry is written for the engine version found.
TEST(Newsletter, WithoutAnEngineTheDefaultBrowserShowsThePage) {
  hwtest::UseRealWindows();
  auto fake = std::make_shared<hw::FakeSystem>();
  auto previous = std::make_shared<hw::Win32System>();
  // The fake records the address instead of starting a browser. The real system goes back right
  // after the call, before the results are checked.
  hw::SetSystem(fake);
  ASSERT_FALSE(hw::BrowserEngineAvailable());
  // False means that no newsletter window was shown; the page was passed on to the browser.
  EXPECT_FALSE(hw::ShowNewsletter(nullptr, L"News", L"https://news.example/7?d=1", 7, 0, 0, 0));
  hw::SetSystem(previous);
  ASSERT_EQ(fake->shellOpened.size(), 1u);
  EXPECT_EQ(fake->shellOpened[0], L"https://news.example/7?d=1");
  EXPECT_EQ(FindWindowW(hw::kNewsletterWindowClass, nullptr), nullptr);

  const int major = hw::BrowserEngineMajor();
  std::int32_t value = 0;
  // The default of 0 stands for a missing entry.
  const bool written = hw::RegReadIntegerDef(hw::HKEY_LOCAL_MACHINE_, hw::kBrowserEmulationKey, L"test_ui.exe", true, 0) != 0;
  if (major >= 8 && major <= 12) {
    value = hw::RegReadIntegerDef(hw::HKEY_LOCAL_MACHINE_, hw::kBrowserEmulationKey, L"test_ui.exe", true, 0);
    // The entry is the engine's major version times 1000, so engine 11 gives 11000. Outside 8 to
    // 12 nothing may be written.
    EXPECT_EQ(value, major * 1000);
  } else {
    EXPECT_FALSE(written);
  }
}

TEST(About, ShowsVersionAndLinksAndClosesWithEsc) {
  hwtest::UseRealWindows();
  std::wstring version, support, title;
  // Armed first, because ShowAboutBox does not return until the box has closed. What the box shows
  // is copied out while it is open.
  hwtest::WhenWindowAppears(hw::kAboutWindowClass, [&](HWND about) {
    title = WindowText(about);
    support = WindowText(hw::ui::FindControl(about, L"lblsupport"));
    // The version is searched for by its text among the child windows; if none shows it, `version`
    // stays empty and the check below fails.
    for (HWND c = GetWindow(about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (WindowText(c) == L"11.3.3.735") version = WindowText(c);
    // Posted, so that the key is handled by the box's own loop after this function has returned.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  hw::ShowAboutBox(nullptr, {11, 3, 3, 735});
  EXPECT_EQ(title, L"About");
  EXPECT_EQ(version, L"11.3.3.735");
  EXPECT_EQ(support, L"Supprot:");
}

TEST(ErrorHint, ShowsTheCallersMessageAndClosesWithEnter) {
  hwtest::UseRealWindows();
  std::wstring message, link;
  hwtest::WhenWindowAppears(hw::kErrorHintWindowClass, [&](HWND dlg) {
    message = WindowText(hw::ui::FindControl(dlg, L"lblmsg"));
    link = WindowText(hw::ui::FindControl(dlg, L"lbllink"));
    // Enter goes to the control that has the focus and through the dialog's loop, as a user's key
    // would.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  });
  hw::ShowErrorHint(nullptr, L"Failure to create restore point.");
  EXPECT_EQ(message, L"Failure to create restore point.");
  EXPECT_EQ(link, L"Click here to fix it.");
  // Enter has ended the dialog and its window is destroyed, not just hidden.
  EXPECT_EQ(FindWindowW(hw::kErrorHintWindowClass, nullptr), nullptr);
}

}  // namespace
