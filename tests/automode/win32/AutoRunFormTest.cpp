// The unattended form in this process: hidden, a tray icon whose menu has
// the one entry Exit, and Exit closes the form before any scan starts.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "ui/uAutoRun.h"

namespace {

bool PumpUntil(const std::function<bool()>& done, unsigned ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (done()) return true;
    Sleep(10);
  }
  return done();
}

TEST(AutoRunForm, HiddenWithATrayMenuWhoseExitEndsTheRun) {
  hw::InstallWin32Adapters();
  hw::PrepareProgramValues();
  hw::TFrmAutoRun form;
  ASSERT_TRUE(form.Create(GetModuleHandleW(nullptr), {L"hivewarden.exe", L"-a"}));
  const HWND handle = form.Handle();
  EXPECT_FALSE(IsWindowVisible(handle));

  HMENU menu = form.TrayMenu();
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  wchar_t text[64] = {};
  GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"Exit");
  EXPECT_EQ(GetMenuItemID(menu, 0), hw::TFrmAutoRun::kExitCommand);

  // The menu's command reaches the tray's window; the form closes before
  // its start timer could begin a scan.
  SendMessageW(form.Tray().Handle(), WM_COMMAND, hw::TFrmAutoRun::kExitCommand, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(handle); }, 5000));
  EXPECT_TRUE(form.Run().Entries().empty());
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace
