// The unattended form in this process: hidden, a tray icon whose menu has
// the one entry Exit, and Exit closes the form before any scan starts;
// Exit while a scan runs asks first, and only a yes stops it (cleaning
// nothing).
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "scanner/CheckTypeManager.h"
#include "scanner/ScannerFacade.h"
#include "cleaner/CleanerFacade.h"
#include "shell/ConfigFolders.h"
#include "shell/IniFile.h"
#include "shell/SystemFlags.h"
#include "shell/SystemPort.h"
#include "shell/win32/InstallWin32.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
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

// Answers the next message box with the button named `press` and keeps its text.
struct TAnswer {
  const wchar_t* press = nullptr;
  std::wstring text;
  int asked = 0;
} gAnswer;

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(hw::ui::kMessageDlgClass, nullptr);
  if (!box || !IsWindowVisible(box)) return;
  KillTimer(nullptr, timer);
  ++gAnswer.asked;
  HWND text = hw::ui::FindControl(box, L"lblmessage");
  wchar_t buf[512] = {};
  GetWindowTextW(text ? text : box, buf, 512);
  gAnswer.text = buf;
  if (HWND b = hw::ui::FindControl(box, gAnswer.press)) SendMessageW(b, BM_CLICK, 0, 0);
}

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kGone[] = L"HwAutoExitGone";

bool GoneStays() {
  DWORD size = 0;
  return RegGetValueW(HKEY_CURRENT_USER, kRun, kGone, RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

TEST(AutoRunForm, ExitDuringAScanAsksNoKeepsItRunningYesStopsWithoutCleaning) {
  hw::InstallWin32Adapters();
  hw::PrepareProgramValues();
  // Every category, so that the scan lasts; a safe problem it would clean.
  const std::wstring data = hw::DataFolderIn(hw::System().SpecialFolder(hw::kCsidlAppData));
  ASSERT_FALSE(data.empty());
  CreateDirectoryW(data.c_str(), nullptr);
  const std::wstring configFile = data + L"Config.ini";
  hw::TMemIniFile old;
  const bool hadConfig = old.LoadFromFile(configFile);
  hw::TMemIniFile ini;
  if (hadConfig) ini = old;
  hw::TCheckTypeManager table;
  for (int i = 0; i < table.GetCount(); ++i) ini.WriteBool(L"Type", table.GetEntry(i).Section, true);
  ASSERT_TRUE(ini.SaveToFile(configFile));
  const std::wstring gone = L"C:\\HwAutoExit\\gone.exe";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kRun, kGone, REG_SZ, gone.c_str(),
                            static_cast<DWORD>((gone.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  struct Restore {
    bool had;
    hw::TMemIniFile& old;
    const std::wstring& file;
    ~Restore() {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, kGone);
      if (had) old.SaveToFile(file);
      else DeleteFileW(file.c_str());
    }
  } restore{hadConfig, old, configFile};

  hw::TFrmAutoRun form;
  ASSERT_TRUE(form.Create(GetModuleHandleW(nullptr), {L"hivewarden.exe", L"-a"}));
  const HWND handle = form.Handle();
  ASSERT_TRUE(PumpUntil([] { return hw::IsEngineBusy(); }, 10000)) << "the scan did not start";

  // No: the form stays and the scan goes on.
  gAnswer = {L"btnno", {}, 0};
  SetTimer(nullptr, 0, 30, AnswerBox);
  SendMessageW(form.Tray().Handle(), WM_COMMAND, hw::TFrmAutoRun::kExitCommand, 0);
  ASSERT_TRUE(PumpUntil([] { return gAnswer.asked == 1; }, 5000));
  EXPECT_EQ(gAnswer.text, L"The program is scanning, do you want to stop the scan and exit now?");
  PumpUntil([] { return false; }, 200);
  EXPECT_TRUE(IsWindow(handle));
  if (!hw::IsEngineBusy()) GTEST_SKIP() << "the scan ended before the second Exit";
  EXPECT_NE(hw::GetScanStatus(), hw::SAborted);

  // Yes: the scan stops, the form closes, nothing is cleaned.
  gAnswer = {L"btnyes", {}, 0};
  SetTimer(nullptr, 0, 30, AnswerBox);
  SendMessageW(form.Tray().Handle(), WM_COMMAND, hw::TFrmAutoRun::kExitCommand, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(handle); }, 10000));
  EXPECT_EQ(gAnswer.asked, 1);
  if (hw::TRegScanner* s = hw::Scanner()) s->WaitForWorker();
  EXPECT_EQ(hw::GetScanStatus(), hw::SAborted);
  PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(hw::IsCleanerBusy());
  EXPECT_TRUE(GoneStays());
  EXPECT_EQ(form.Run().NoticeCleaned(), 0);
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace
