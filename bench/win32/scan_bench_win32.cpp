// The live scan benchmark on the Win32 registry (under Wine or on Windows):
// one bare walk of HKCR, HKCU, HKLM\SOFTWARE and HKLM\SYSTEM against a full
// deep scan of every category, both measured in the same run, and the
// scan's own peak heap. bench/wine-scan-bench.sh builds the registry it is
// meant for and runs it.
//   scan_bench_win32.exe [RUNS] [--calls | --stop TRIALS | --stop-at-start TRIALS]
// With --calls, each category's time and registry calls are shown too.
// With --stop, after the runs a threaded scan is stopped TRIALS times at
// points spread over a whole scan's duration, and the time from Stop to
// the worker's end is shown; --stop-at-start stops every trial at once
// (after the runs, as a window's second scan would be).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HeapPeak.h"
#include "registry/RegistryPort.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/RegScanner.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"
#include "shell/win32/InstallWin32.h"

namespace {

using namespace hw;

struct Counts {
  std::size_t keys = 0, values = 0;
};

void BareWalk(RegistryPort& port, RegHandle root, const std::wstring& path, Counts& n) {
  RegHandle h = 0;
  if (port.OpenKey(root, path, regaccess::Read | regaccess::Wow64_64Key, h) != 0) return;
  ++n.keys;
  RegKeyInfo info;
  port.QueryInfoKey(h, info);
  std::wstring name;
  std::vector<std::uint8_t> data;
  std::uint32_t type = 0;
  // Bounded by the count: some Wine keys never answer "no more items".
  for (std::uint32_t i = 0; i < info.values && port.EnumValue(h, i, name) == 0; ++i, ++n.values)
    port.ReadValue(h, name, type, data);
  std::vector<std::wstring> subs;
  for (std::uint32_t i = 0; i < info.subKeys && port.EnumKey(h, i, name) == 0; ++i) subs.push_back(name);
  port.CloseKey(h);
  for (const auto& s : subs) BareWalk(port, root, path.empty() ? s : path + L"\\" + s, n);
}

// Counts the registry calls of each kind, passing them all on.
class CountingRegistry : public RegistryPort {
 public:
  explicit CountingRegistry(std::shared_ptr<RegistryPort> inner) : fInner(std::move(inner)) {}
  enum Kind { kOpen, kInfo, kEnumKey, kEnumValue, kQueryValue, kOther, kKinds };
  std::uint64_t calls[kKinds] = {};

  RegStatus OpenKey(RegHandle p, std::wstring_view k, std::uint32_t a, RegHandle& r) override {
    ++calls[kOpen];
    return fInner->OpenKey(p, k, a, r);
  }
  RegStatus CreateKey(RegHandle p, std::wstring_view k, std::uint32_t a, RegHandle& r, bool* c) override {
    ++calls[kOther];
    return fInner->CreateKey(p, k, a, r, c);
  }
  // Passed on with their options: the defaults would drop them, and an
  // open that follows a link it was asked to stop at changes what a scan
  // reports (one entry more on the benchmark prefix).
  RegStatus OpenKeyEx(RegHandle p, std::wstring_view k, std::uint32_t o, std::uint32_t a, RegHandle& r) override {
    ++calls[kOpen];
    return fInner->OpenKeyEx(p, k, o, a, r);
  }
  RegStatus CreateKeyEx(RegHandle p, std::wstring_view k, std::uint32_t o, std::uint32_t a, RegHandle& r,
                        bool* c) override {
    ++calls[kOther];
    return fInner->CreateKeyEx(p, k, o, a, r, c);
  }
  RegStatus CloseKey(RegHandle k) override { return fInner->CloseKey(k); }
  RegStatus FlushKey(RegHandle k) override { return fInner->FlushKey(k); }
  RegStatus QueryInfoKey(RegHandle k, RegKeyInfo& i) override {
    ++calls[kInfo];
    return fInner->QueryInfoKey(k, i);
  }
  RegStatus EnumKey(RegHandle k, std::uint32_t i, std::wstring& n) override {
    ++calls[kEnumKey];
    return fInner->EnumKey(k, i, n);
  }
  RegStatus EnumValue(RegHandle k, std::uint32_t i, std::wstring& n) override {
    ++calls[kEnumValue];
    return fInner->EnumValue(k, i, n);
  }
  // A value with its data is one call where the registry allows it.
  RegStatus EnumValueData(RegHandle k, std::uint32_t i, std::wstring& n, std::uint32_t& t, std::vector<std::uint8_t>& d,
                          RegStatus& read) override {
    ++calls[kEnumValue];
    return fInner->EnumValueData(k, i, n, t, d, read);
  }
  RegStatus QueryValue(RegHandle k, std::wstring_view n, std::uint32_t* t, std::uint8_t* d, std::uint32_t* s) override {
    ++calls[kQueryValue];
    return fInner->QueryValue(k, n, t, d, s);
  }
  RegStatus SetValue(RegHandle k, std::wstring_view n, std::uint32_t t, const std::uint8_t* d, std::uint32_t s) override {
    return fInner->SetValue(k, n, t, d, s);
  }
  RegStatus DeleteValue(RegHandle k, std::wstring_view n) override { return fInner->DeleteValue(k, n); }
  RegStatus DeleteTree(RegHandle p, std::wstring_view k, std::uint32_t v) override { return fInner->DeleteTree(p, k, v); }
  RegStatus LoadHive(RegHandle r, std::wstring_view k, std::wstring_view f) override { return fInner->LoadHive(r, k, f); }
  RegStatus UnloadHive(RegHandle r, std::wstring_view k) override { return fInner->UnloadHive(r, k); }
  RegStatus SaveKey(RegHandle k, std::wstring_view f) override { return fInner->SaveKey(k, f); }
  RegStatus ReplaceKey(RegHandle k, std::wstring_view s, std::wstring_view n, std::wstring_view o) override {
    return fInner->ReplaceKey(k, s, n, o);
  }

 private:
  std::shared_ptr<RegistryPort> fInner;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 1;
  const std::wstring mode = argc > 2 ? argv[2] : L"";
  const bool calls = mode == L"--calls";
  const bool atStart = mode == L"--stop-at-start";
  const int stopTrials = argc > 3 && (atStart || mode == L"--stop") ? _wtoi(argv[3]) : 0;
  double lastScan = 0;
  InstallWin32Adapters();
  std::shared_ptr<CountingRegistry> counter;
  if (calls) {
    counter = std::make_shared<CountingRegistry>(RegistryShared());
    SetRegistry(counter);
  }
  PrepareProgramValues();
  CreateEnvironmentStrings();
  auto messenger = std::make_shared<RecordingMessenger>();
  messenger->record = false;
  SetMessenger(messenger);
  for (int run = 1; run <= runs; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    Counts n;
    BareWalk(Registry(), HKEY_CLASSES_ROOT_, L"", n);
    BareWalk(Registry(), HKEY_CURRENT_USER_, L"", n);
    BareWalk(Registry(), HKEY_LOCAL_MACHINE_, L"SOFTWARE", n);
    BareWalk(Registry(), HKEY_LOCAL_MACHINE_, L"SYSTEM", n);
    const double bare = Seconds(t0);

    std::size_t problems = 0;
    TRegScanner s;
    s.SetIsAdmin(Flags().isAdmin);
    s.SetScanLevel(slDeep);
    for (int i = 0; i < kScanTypeCount; ++i) s.AddScanType(static_cast<TScanType>(i));
    messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
      if (m.wParam == notice::kProblemFound) ++problems;
      return 0;
    };
    if (counter) {
      s.SetCategoryRunner([&](TRegScanner& sc, TScanType id) {
        std::uint64_t before[CountingRegistry::kKinds];
        std::copy(std::begin(counter->calls), std::end(counter->calls), before);
        const auto c0 = std::chrono::steady_clock::now();
        RunCategoryBlock(sc, id);
        std::printf("  category %2d: %6.2f s, open %llu, info %llu, enum keys %llu, enum values %llu, query %llu\n", id,
                    Seconds(c0), static_cast<unsigned long long>(counter->calls[0] - before[0]),
                    static_cast<unsigned long long>(counter->calls[1] - before[1]),
                    static_cast<unsigned long long>(counter->calls[2] - before[2]),
                    static_cast<unsigned long long>(counter->calls[3] - before[3]),
                    static_cast<unsigned long long>(counter->calls[4] - before[4]));
      });
    }
    const std::int64_t heapBase = bench::HeapResetPeak();
    const auto t1 = std::chrono::steady_clock::now();
    s.Execute();
    const double scan = Seconds(t1);
    lastScan = scan;
    const double peakKb = static_cast<double>(bench::HeapPeak() - heapBase) / 1024;
    bench::HeapStopCounting();
    messenger->handler = nullptr;
    std::printf("run %d: bare walk %.1f s (%zu keys, %zu values), full deep scan %.1f s (%llu keys examined, %zu "
                "problems), ratio %.2f, scan peak heap %.0f KB\n",
                run, bare, n.keys, n.values, scan, static_cast<unsigned long long>(s.KeysExamined()), problems,
                scan / bare, peakKb);
    std::fflush(stdout);
  }
  double worst = 0, worstAt = 0;
  for (int trial = 0; trial < stopTrials; ++trial) {
    TRegScanner s;
    s.SetIsAdmin(Flags().isAdmin);
    s.SetScanLevel(slDeep);
    for (int i = 0; i < kScanTypeCount; ++i) s.AddScanType(static_cast<TScanType>(i));
    s.SetThreaded(true);
    const double at = atStart ? 0 : lastScan * trial / stopTrials;
    s.Start();
    Sleep(static_cast<DWORD>(at * 1000));
    const auto t0 = std::chrono::steady_clock::now();
    s.Stop();
    s.WaitForWorker();
    const double ms = Seconds(t0) * 1000;
    std::printf("stop at %.1f s: ended after %.1f ms\n", at, ms);
    std::fflush(stdout);
    if (ms > worst) {
      worst = ms;
      worstAt = at;
    }
  }
  if (stopTrials > 0) std::printf("worst stop over %d trials: %.1f ms (at %.1f s)\n", stopTrials, worst, worstAt);
  return 0;
}
