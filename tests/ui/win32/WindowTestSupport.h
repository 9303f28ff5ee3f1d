#pragma once
// Helpers of the window tests: the real adapters, a message pump with a
// deadline, and finding the program's windows.
#include <windows.h>

#include <functional>
#include <string>

#include "shell/IniFile.h"

namespace hwtest {

// Installs the Win32 adapters and the program values once per process.
void UseRealWindows();
// Dispatches messages (through the program's dialog keys) for `ms`, or
// until `done` answers true. Answers whether `done` became true.
bool PumpUntil(const std::function<bool()>& done, unsigned ms = 5000);
void Pump(unsigned ms);
std::wstring WindowText(HWND window);
// Runs `fn` with the first window of `className` once one exists (looked
// for every 50 ms from the message loop, so also from inside modal loops).
void WhenWindowAppears(const wchar_t* className, std::function<void(HWND)> fn);
// The same for a window of `className` owned by `owner` (a dialog over it).
void WhenOwnedWindowAppears(HWND owner, const wchar_t* className, std::function<void(HWND)> fn);
// Answers the next message box over `owner`: keeps its message in `*text`
// and presses the button named `button`. A box without that button fails
// the test and is closed, so that it cannot hold the test in its loop.
void AnswerMessageBox(HWND owner, const wchar_t* button, std::wstring* text = nullptr);
// Writes this prefix's configuration afresh: not a first run (which asks
// for a backup first), no update check, plus what `more` adds. Answers the
// file's path.
std::wstring WriteFreshConfig(const std::function<void(hw::TMemIniFile&)>& more = nullptr);
// Runs `fn` once, from the message loop, after `ms`.
void AfterDelay(unsigned ms, std::function<void()> fn);

}  // namespace hwtest
