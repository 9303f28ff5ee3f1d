/*
 * Lets a test act on windows whose modal loops block the test's own code. A callback is stored in
 * a single slot and a thread timer is started; whichever message loop is running, the test's or a
 * modal one, dispatches the timer and so runs the callback. A watch must be armed before the
 * action that opens its window, and arming a new one replaces the one still waiting.
 */
#include "WindowTestSupport.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

#include "shell/Config.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/SystemFlags.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/kit/MessageDlg.h"
#include "shell/win32/InstallWin32.h"

namespace hwtest {
namespace {

std::function<void()>* gDelayed = nullptr;

// Timers repeat, so this one is stopped first. The slot is emptied before the call, which lets the
// function arm another delay.
void CALLBACK RunDelayed(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::unique_ptr<std::function<void()>> fn(gDelayed);
  gDelayed = nullptr;
  if (fn && *fn) (*fn)();
}

struct Watch {
  HWND owner;   // null: any window of the class
  const wchar_t* className;
  std::function<void(HWND)> fn;
  int triesLeft;
};
Watch* gWatch = nullptr;

void CALLBACK LookForWindow(HWND, UINT, UINT_PTR id, DWORD) {
  if (!gWatch) {
    KillTimer(nullptr, id);
    return;
  }
  HWND found = nullptr;
  while ((found = FindWindowExW(nullptr, found, gWatch->className, nullptr)) != nullptr)
    if (!gWatch->owner || GetWindow(found, GW_OWNER) == gWatch->owner) break;
  // Keeps polling while tries remain. When they run out the watch is dropped without calling `fn`,
  // so a test must check for itself that its callback ran.
  if (!found && --gWatch->triesLeft > 0) return;
  KillTimer(nullptr, id);
  std::unique_ptr<Watch> w(gWatch);
  // Cleared before the call, so that `fn` can watch for the next window.
  gWatch = nullptr;
  if (found) w->fn(found);
}

}  // namespace

void WhenWindowAppears(const wchar_t* className, std::function<void(HWND)> fn) {
  WhenOwnedWindowAppears(nullptr, className, std::move(fn));
}

void WhenOwnedWindowAppears(HWND owner, const wchar_t* className, std::function<void(HWND)> fn) {
  delete gWatch;
  // 200 tries at 50 ms apart give the window about ten seconds.
  gWatch = new Watch{owner, className, std::move(fn), 200};
  SetTimer(nullptr, 0, 50, LookForWindow);
}

void AnswerMessageBox(HWND owner, const wchar_t* button, std::wstring* text) {
  const std::wstring name = button;
  WhenOwnedWindowAppears(owner, hw::ui::kMessageDlgClass, [name, text](HWND box) {
    if (text) *text = WindowText(hw::ui::FindControl(box, L"lblmessage"));
    HWND b = hw::ui::FindControl(box, name.c_str());
    if (b) {
      SendMessageW(b, BM_CLICK, 0, 0);
      return;
    }
    ADD_FAILURE() << "the message box has no button " << testing::PrintToString(name);
    // Without the wanted button the box is closed anyway, or its modal loop would hold up the
    // test.
    PostMessageW(box, WM_CLOSE, 0, 0);
  });
}

void UseRealWindows() {
  static bool done = false;
  if (done) return;
  done = true;
  hw::InstallWin32Adapters();
  hw::PrepareProgramValues();
  INITCOMMONCONTROLSEX c{sizeof c, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&c);
}

// Handles the waiting messages before asking `done`, and looks at the clock last, so even a time
// of 0 gives one full pass. A null `done` just pumps until the time is up.
bool PumpUntil(const std::function<bool()>& done, unsigned ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done && done()) return true;
    if (GetTickCount64() >= end) return false;
    // Sleeps until input comes, but no longer than 20 ms, so that conditions changed by other
    // threads are noticed too.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void Pump(unsigned ms) { PumpUntil(nullptr, ms); }

// Returns the path of the new file, or an empty string when it could not be saved.
std::wstring WriteFreshConfig(const std::function<void(hw::TMemIniFile&)>& more) {
  hw::TConfig probe(hw::ui::ProgramEnvironment());
  hw::FileSystem().DeleteFile(probe.ConfigFile);
  hw::Languages().Reset();
  hw::TMemIniFile ini;
  ini.WriteInteger(L"General", L"CheckNewVer", 3);
  if (more) more(ini);
  return ini.SaveToFile(probe.ConfigFile) ? probe.ConfigFile : L"";
}

std::wstring WindowText(HWND window) {
  // Longer texts are cut to 511 characters.
  wchar_t buf[512] = {};
  GetWindowTextW(window, buf, 512);
  return buf;
}

void AfterDelay(unsigned ms, std::function<void()> fn) {
  delete gDelayed;
  gDelayed = new std::function<void()>(std::move(fn));
  SetTimer(nullptr, 0, ms, RunDelayed);
}

}  // namespace hwtest
