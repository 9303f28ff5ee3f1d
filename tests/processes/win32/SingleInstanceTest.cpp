// Two starts of hivewarden.exe in one prefix, and the command-line choice
// of the unattended form (run under a virtual X server: real windows).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/uMain.h"

namespace {

// Starts hivewarden.exe as separate processes and judges them from outside, by the class, owner
// and visibility of their top-level windows and by their exit codes. Start fills a Process,
// WaitForWindow polls until its form exists, and CloseAndWait ends it; the Process destructor
// cleans up when a failed assertion leaves early. No other copy may be running, since a new start
// would hand over to it.
struct Process {
  PROCESS_INFORMATION pi{};
  bool started = false;
  // Ends a process that a failed test left running, as it would otherwise answer the next start.
  // If the start failed there are no handles to close.
  ~Process() {
    if (!started) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  // On false the process has not ended in time or the wait failed, and code is left as it was.
  bool WaitExit(DWORD ms, DWORD& code) {
    if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(pi.hProcess, &code);
    return true;
  }
};

// The program is expected beside the test: "C:\t\a.exe" gives "C:\t\hivewarden.exe".
std::wstring ProgramPath() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring p = self;
  return p.substr(0, p.find_last_of(L"\\/") + 1) + L"hivewarden.exe";
}

// The path is quoted because it may hold spaces. CreateProcessW may write to the command line, so
// it gets a modifiable string. A failed assertion leaves this function alone, hence
// ASSERT_NO_FATAL_FAILURE around the calls.
void Start(Process& p, const std::wstring& arguments) {
  std::wstring cmd = L"\"" + ProgramPath() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  p.started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &p.pi) != FALSE;
  ASSERT_TRUE(p.started) << "cannot start " << testing::PrintToString(cmd);
}

struct Search {
  const wchar_t* className;
  DWORD pid;      // 0: any process
  HWND found = nullptr;
  int count = 0;
};

// Returns TRUE even after a match so that count covers all windows; found ends up as the last
// match.
BOOL CALLBACK CollectWindow(HWND h, LPARAM l) {
  auto* s = reinterpret_cast<Search*>(l);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (wcscmp(cls, s->className) == 0 && (s->pid == 0 || s->pid == pid)) {
    s->found = h;
    ++s->count;
  }
  return TRUE;
}

Search FindWindows(const wchar_t* className, DWORD pid) {
  Search s{className, pid};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&s));
  return s;
}

// Tries at 50 ms steps, 400 times for the default limit, and returns null if no window appears.
HWND WaitForWindow(const wchar_t* className, DWORD pid, DWORD ms = 20000) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    if (HWND h = FindWindows(className, pid).found) return h;
    Sleep(50);
  }
  return nullptr;
}

// The message is posted, not sent, so a busy program cannot block the test before the timed wait.
void CloseAndWait(Process& p, HWND window) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 0;
  EXPECT_TRUE(p.WaitExit(20000, code));
  EXPECT_EQ(code, 0u);
}

TEST(SingleInstance, SecondStartActivatesTheFirstAndEnds) {
  Process first;
  ASSERT_NO_FATAL_FAILURE(Start(first, L""));
  // The first copy must have its window before the second starts, so that there is something to
  // activate.
  const HWND main = WaitForWindow(L"TFrmHWD", first.pi.dwProcessId);
  ASSERT_NE(main, nullptr);
  wchar_t caption[64] = {};
  GetWindowTextW(main, caption, 64);
  EXPECT_STREQ(caption, L"Hivewarden 11");

  Process second;
  ASSERT_NO_FATAL_FAILURE(Start(second, L"-a"));   // even with -a: a second copy never runs
  // Starts at 99 so that a code that was never filled in cannot pass for 0.
  DWORD code = 99;
  ASSERT_TRUE(second.WaitExit(20000, code));
  EXPECT_EQ(code, 0u);
  // Process id 0 counts across all processes, so a window of the second copy would make this 2.
  EXPECT_EQ(FindWindows(L"TFrmHWD", 0).count, 1);
  EXPECT_EQ(FindWindows(L"TFrmAutoRun", 0).count, 0);

  // The first instance counts the 1321 (1, 1) requests it answered.
  UINT_PTR activations = 0;
  // The count is kept as the value of a window property, which other processes can read; it is
  // null until set. The loop allows 200 steps of 25 ms, five seconds.
  for (int i = 0; i < 200 && activations == 0; ++i, Sleep(25))
    activations = reinterpret_cast<UINT_PTR>(GetPropW(main, hw::TFrmHWD::kActivationsProperty));
  EXPECT_EQ(activations, 1u);
  CloseAndWait(first, main);
}

// The letter counts in either case, with one dash or none; a slash or a double dash starts the
// normal window.
TEST(SingleInstance, CommandLineChoosesTheForm) {
  struct Case {
    const wchar_t* arguments;
    bool unattended;
  } cases[] = {{L"-A", true}, {L"a", true}, {L"/a", false}, {L"--a", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.arguments)));
    Process p;
    ASSERT_NO_FATAL_FAILURE(Start(p, c.arguments));
    const wchar_t* expected = c.unattended ? L"TFrmAutoRun" : L"TFrmHWD";
    const wchar_t* other = c.unattended ? L"TFrmHWD" : L"TFrmAutoRun";
    const HWND form = WaitForWindow(expected, p.pi.dwProcessId);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(FindWindows(other, p.pi.dwProcessId).count, 0);
    // The main window is found as soon as it exists; it shows once its controls are made.
    for (int i = 0; i < 100 && !c.unattended && !IsWindowVisible(form); ++i) Sleep(50);
    // The unattended form exists but must be hidden. It is checked at once, while the main window
    // had up to five seconds to show.
    EXPECT_EQ(IsWindowVisible(form) != FALSE, !c.unattended);
    // The copy must be gone before the next case, or that start would find it running.
    CloseAndWait(p, form);
  }
}

}  // namespace
