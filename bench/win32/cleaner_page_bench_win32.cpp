// What the cleaner page costs a scan (under Wine or on Windows): the same
// scan of the configured categories once as the console runs it (results
// copied by a recorder, no window) and once through the real main window's
// cleaner page (Start Scan pressed, rows in the tree), taking turns. For the
// window it also shows the longest time its thread could not answer: a 10 ms
// timer on that thread records the largest gap between its ticks. After each
// window scan it opens the largest category (its rows go into the tree then)
// and presses Select None and Select All with it open. Process CPU time is
// shown beside the wall time: the machine may be shared. Not a test.
//   bench/win32/cleaner-page-bench.sh [RUNS]
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "cleaner/CleanerFacade.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ConfigBinding.h"
#include "scanner/ScannerFacade.h"
#include "shell/Config.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"
#include "ui/ProgramInfo.h"
#include "ui/kit/Controls.h"
#include "ui/uFrmRegClean.h"
#include "ui/uMain.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace hw;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Gap {
  ULONGLONG last = 0, longest = 0;
} gGap;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  const ULONGLONG now = GetTickCount64();
  if (gGap.last) gGap.longest = std::max(gGap.longest, now - gGap.last);
  gGap.last = now;
}

void PumpOnce() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
}

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto s = [](FILETIME f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e7; };
  return s(kernel) + s(user);
}

struct Run {
  double seconds = 0;
  std::size_t problems = 0;
  ULONGLONG longestGapMs = 0;
  double cpu = 0;
  // The largest category opened, then Select None and Select All with it open.
  std::size_t openedRows = 0;
  double openSeconds = 0, selectSeconds = 0;
};

Run ConsoleScan(const TConfig& config) {
  auto recorder = std::make_shared<RecordingMessenger>();
  recorder->record = false;
  std::vector<TResultData> results;
  recorder->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.message == notice::kScanner && m.wParam == notice::kProblemFound) {
      results.emplace_back();
      CopyScanResult(results.back());
    }
    return 0;
  };
  SetMessenger(recorder);
  const auto start = Clock::now();
  const double cpu = CpuSeconds();
  if (PrepareScanner(ScanSetupFrom(config), CheckTypes())) {
    StartScanner();
    if (TRegScanner* s = Scanner()) s->WaitForWorker();
  }
  Run r{Seconds(start, Clock::now()), results.size(), 0};
  r.cpu = CpuSeconds() - cpu;
  return r;
}

Run WindowScan(TFrmHWD& form) {
  TFrmRegClean* page = form.CleanerPage();
  TFrmRegClean::UseNoticeBatcher(page->Handle());
  // "Scan again" once there are results: the main button then cleans.
  HWND rescan = ui::FindControl(page->Handle(), L"btnrescan");
  HWND scan = IsWindowVisible(rescan) ? rescan : ui::FindControl(page->Handle(), L"btnScan");
  gGap = {};
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, Tick);
  const auto start = Clock::now();
  const double cpu = CpuSeconds();
  SendMessageW(scan, BM_CLICK, 0, 0);
  // Until the scan has ended and the page has taken in all it was told.
  while (page->Presenter().State().Busy || IsEngineBusy() || page->Presenter().HasChanges()) PumpOnce();
  Run r{Seconds(start, Clock::now()), page->Presenter().EntryCount(), gGap.longest};
  r.cpu = CpuSeconds() - cpu;
  KillTimer(nullptr, timer);

  const auto& nodes = page->Presenter().Nodes();
  std::size_t largest = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].EntryCount > nodes[largest].EntryCount) largest = i;
  HWND tree = page->Tree();
  if (HTREEITEM node = page->NodeItem(largest)) {
    auto t0 = Clock::now();
    TreeView_Expand(tree, node, TVE_EXPAND);
    PumpOnce();
    r.openSeconds = Seconds(t0, Clock::now());
    for (HTREEITEM c = TreeView_GetChild(tree, node); c; c = TreeView_GetNextSibling(tree, c)) ++r.openedRows;
    t0 = Clock::now();
    SendMessageW(ui::FindControl(page->Handle(), L"btnnone"), BM_CLICK, 0, 0);
    SendMessageW(ui::FindControl(page->Handle(), L"btnall"), BM_CLICK, 0, 0);
    PumpOnce();
    r.selectSeconds = Seconds(t0, Clock::now());
    TreeView_Expand(tree, node, TVE_COLLAPSE);
  }
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 3;
  InstallWin32Adapters();
  PrepareProgramValues();
  INITCOMMONCONTROLSEX c{sizeof c, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&c);
  {
    TConfig probe(ui::ProgramEnvironment());
    TMemIniFile ini;
    ini.WriteInteger(L"General", L"CheckNewVer", 3);
    ini.SaveToFile(probe.ConfigFile);
  }
  TFrmHWD form;
  if (!form.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL, {L"bench"}) || !form.CleanerPage()) return 1;
  // Every category, as the console's full scan.
  for (int i = 0; i < CheckTypes().GetCount(); ++i) CheckTypes().GetEntry(i).Checked = true;
  form.CleanerPage()->ReLoad();
  for (int i = 0; i < 30; ++i) PumpOnce();
  TConfig config(ui::ProgramEnvironment());
  config.loadconfig();

  std::vector<double> console, window, gaps;
  std::size_t problems = 0;
  ConsoleScan(config);   // warm-up: scans in a series get faster under Wine
  for (int i = 0; i < runs; ++i) {
    const Run a = ConsoleScan(config);
    const Run b = WindowScan(form);
    std::printf("run %d: console %.2f s (cpu %.2f s, %zu problems), window %.2f s (cpu %.2f s, %zu problems), "
                "longest gap %llu ms; opening %zu rows %.2f s, none+all %.2f s\n",
                i + 1, a.seconds, a.cpu, a.problems, b.seconds, b.cpu, b.problems, b.longestGapMs, b.openedRows,
                b.openSeconds, b.selectSeconds);
    std::fflush(stdout);
    console.push_back(a.seconds);
    window.push_back(b.seconds);
    gaps.push_back(static_cast<double>(b.longestGapMs));
    problems = b.problems;
  }
  const double mc = Median(console), mw = Median(window);
  std::printf("median: console %.2f s, window %.2f s, window/console %.2f, longest gap %.0f ms, %zu problems\n", mc,
              mw, mc > 0 ? mw / mc : 0, Median(gaps), problems);
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  return 0;
}
