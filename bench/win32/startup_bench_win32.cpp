// Start-up of hivewarden.exe (under Wine or on Windows): time from process
// start to the main window's first paint (the window records it) and the
// working set once the window is up, over several starts. Not a test.
//   bash scripts/build.sh win64 bench_startup && (cd build/win64 && wine bench_startup.exe [runs])
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Search {
  DWORD pid;
  HWND found = nullptr;
};

BOOL CALLBACK FindMain(HWND h, LPARAM l) {
  auto* s = reinterpret_cast<Search*>(l);
  wchar_t cls[32] = {};
  GetClassNameW(h, cls, 32);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == s->pid && lstrcmpW(cls, L"TFrmHWD") == 0) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 5;
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe = self;
  exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"hivewarden.exe";
  std::vector<double> paint, workingSet;
  for (int i = 0; i < runs; ++i) {
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      std::fwprintf(stderr, L"cannot start %ls\n", exe.c_str());
      return 1;
    }
    Search s{pi.dwProcessId};
    UINT_PTR ms = 0;
    for (int wait = 0; wait < 600 && !ms; ++wait) {
      Sleep(50);
      s.found = nullptr;
      EnumWindows(FindMain, reinterpret_cast<LPARAM>(&s));
      if (s.found) ms = reinterpret_cast<UINT_PTR>(GetPropW(s.found, L"HivewardenFirstPaintMs"));
    }
    if (!ms) {
      std::fwprintf(stderr, L"no first paint seen\n");
      TerminateProcess(pi.hProcess, 1);
      return 1;
    }
    Sleep(1500);   // the first-show jobs (timers, trimming) settle
    PROCESS_MEMORY_COUNTERS pmc{sizeof pmc};
    GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc);
    paint.push_back(static_cast<double>(ms - 1));
    workingSet.push_back(pmc.WorkingSetSize / 1048576.0);
    std::wprintf(L"run %d: first paint %llu ms, working set %.1f MiB (peak %.1f MiB)\n", i + 1,
                 static_cast<unsigned long long>(ms - 1), pmc.WorkingSetSize / 1048576.0,
                 pmc.PeakWorkingSetSize / 1048576.0);
    PostMessageW(s.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  std::sort(paint.begin(), paint.end());
  std::sort(workingSet.begin(), workingSet.end());
  std::wprintf(L"median of %d: first paint %.0f ms, working set %.1f MiB\n", runs, paint[paint.size() / 2],
               workingSet[workingSet.size() / 2]);
  return 0;
}
