// A full deep scan of every category against a bare recursive enumeration
// of the same registry through the port, on a generated machine-sized
// registry (>= 200,000 keys, >= 500,000 values) whose file references
// partly point at missing files.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchRegistry.h"
#include "HeapPeak.h"
#include "registry/MemoryRegistry.h"
#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/UserList.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/FileRefs.h"
#include "scanner/RegScanner.h"
#include "scanner/checks/CheckApi.h"
#include "shell/FakeSystem.h"
#include "shell/RecordingMessenger.h"
#include "shell/SystemFlags.h"

namespace hw {
namespace {

using bench::World;
using bench::TheWorld;
using bench::Install;

std::size_t BareWalk(RegistryPort& port, RegHandle parent, const std::wstring& path) {
  RegHandle h = 0;
  if (port.OpenKey(parent, path, regaccess::Read, h) != 0) return 0;
  RegKeyInfo info;
  port.QueryInfoKey(h, info);
  std::wstring name;
  std::vector<std::uint8_t> data;
  std::uint32_t type = 0;
  for (std::uint32_t i = 0; port.EnumValue(h, i, name) == 0; ++i) port.ReadValue(h, name, type, data);
  std::vector<std::wstring> subs;
  for (std::uint32_t i = 0; port.EnumKey(h, i, name) == 0; ++i) subs.push_back(name);
  port.CloseKey(h);
  std::size_t n = 1;
  for (const auto& s : subs) n += BareWalk(port, parent, path.empty() ? s : path + L"\\" + s);
  return n;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::size_t BareWalkAll(World& w) {
  return BareWalk(*w.reg, HKEY_LOCAL_MACHINE_, L"") + BareWalk(*w.reg, HKEY_CURRENT_USER_, L"");
}

void BM_BareEnumeration(benchmark::State& state) {
  World& w = TheWorld();
  Install(w);
  std::size_t keys = 0;
  for (auto _ : state) keys = BareWalkAll(w);
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["values"] = static_cast<double>(w.values);
}

// The scanner with every category on slDeep.
void RunFullScan(TRegScanner& s) {
  s.SetIsAdmin(true);
  s.SetScanLevel(slDeep);
  for (int i = 0; i < kScanTypeCount; ++i) s.AddScanType(static_cast<TScanType>(i));
}

// One full deep scan on this thread; the CPU time of each category goes
// into `categoryMs` when given.
std::size_t ScanOnce(World& w, std::uint64_t& keys, std::vector<double>* categoryMs = nullptr) {
  std::size_t problems = 0;
  TRegScanner s;
  RunFullScan(s);
  static_cast<RecordingMessenger&>(Messenger()).handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.wParam == notice::kProblemFound) ++problems;
    return 0;
  };
  if (categoryMs) {
    categoryMs->assign(kScanTypeCount, 0);
    s.SetCategoryRunner([categoryMs](TRegScanner& sc, TScanType id) {
      const double t0 = ThreadCpuMs();
      RunCategoryBlock(sc, id);
      (*categoryMs)[id] += ThreadCpuMs() - t0;
    });
  }
  s.Execute();
  static_cast<RecordingMessenger&>(Messenger()).handler = nullptr;
  keys = s.KeysExamined();
  return problems;
}

void BM_FullDeepScan(benchmark::State& state) {
  World& w = TheWorld();
  Install(w);
  std::size_t problems = 0, queries = 0;
  std::uint64_t keys = 0;
  std::vector<double> categoryMs;
  std::int64_t beyond = 0;
  for (auto _ : state) {
    const std::size_t before = w.sys->FileQueries();
    const std::int64_t base = bench::HeapResetPeak();
    problems = ScanOnce(w, keys, &categoryMs);
    beyond = std::max(beyond, bench::HeapPeak() - base);
    bench::HeapStopCounting();
    queries = w.sys->FileQueries() - before;
  }
  state.counters["problems"] = static_cast<double>(problems);
  state.counters["curKeys"] = static_cast<double>(keys);
  state.counters["fileQueries"] = static_cast<double>(queries);
  // The scan's own heap at its peak, beyond the registry and the file system.
  state.counters["scanPeakKB"] = static_cast<double>(beyond) / 1024;
  for (int i = 0; i < kScanTypeCount; ++i)
    if (categoryMs[i] >= 20) state.counters["cat" + std::to_string(i) + "ms"] = categoryMs[i];
}

// The goal's ratio, both sides measured in the same run as CPU time of
// this thread (other processes on the machine do not move it): a full
// deep scan against one bare enumeration of the same registry.
void BM_ScanToBareRatio(benchmark::State& state) {
  World& w = TheWorld();
  Install(w);
  double lo = 1e9, hi = 0, sum = 0;
  int runs = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuMs();
    benchmark::DoNotOptimize(BareWalkAll(w));
    const double t1 = ThreadCpuMs();
    std::uint64_t keys = 0;
    benchmark::DoNotOptimize(ScanOnce(w, keys));
    const double t2 = ThreadCpuMs();
    const double ratio = (t2 - t1) / (t1 - t0);
    std::fprintf(stderr, "run %d: bare %.0f ms, scan %.0f ms, ratio %.2f\n", runs + 1, t1 - t0, t2 - t1, ratio);
    lo = std::min(lo, ratio);
    hi = std::max(hi, ratio);
    sum += ratio;
    ++runs;
  }
  state.counters["ratioMin"] = lo;
  state.counters["ratioMax"] = hi;
  state.counters["ratioMean"] = sum / runs;
}

// One bare enumeration and one full scan, for an instruction-count profile
// (valgrind --tool=callgrind --toggle-collect='*BareWalkAll*'
// --toggle-collect='*ScanOnce*'): their inclusive counts give a ratio that
// the machine's load cannot move.
void BM_ProfileOnce(benchmark::State& state) {
  World& w = TheWorld();
  Install(w);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BareWalkAll(w));
    std::uint64_t keys = 0;
    benchmark::DoNotOptimize(ScanOnce(w, keys));
  }
}

// Time from Stop until the scan-ended notice (what the window sees) and
// until the worker has ended, at points spread over the whole scan (trial
// i of n stops after i/n of a full scan's duration).
void BM_StopLatency(benchmark::State& state) {
  World& w = TheWorld();
  Install(w);
  const auto s0 = std::chrono::steady_clock::now();
  std::uint64_t keys = 0;
  ScanOnce(w, keys);
  const double fullMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
  double worstNoticeMs = 0, worstMs = 0, worstAt = 0;
  int trial = 0;
  const int trials = static_cast<int>(state.max_iterations);
  auto& messenger = static_cast<RecordingMessenger&>(Messenger());
  for (auto _ : state) {
    TRegScanner s;
    RunFullScan(s);
    s.SetThreaded(true);
    std::atomic<std::int64_t> endedAt{0};
    messenger.handler = [&](const TRecordedMessage& m) -> std::intptr_t {
      if (m.wParam == notice::kScanEnded) endedAt = std::chrono::steady_clock::now().time_since_epoch().count();
      return 0;
    };
    const double at = fullMs * trial++ / trials;
    s.Start();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(at));
    const auto t0 = std::chrono::steady_clock::now();
    s.Stop();
    s.WaitForWorker();
    const auto t1 = std::chrono::steady_clock::now();
    messenger.handler = nullptr;
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double noticeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::duration(endedAt.load()) - t0.time_since_epoch())
            .count();
    std::fprintf(stderr, "stop at %.0f ms: scan-ended notice after %.1f ms, worker ended after %.1f ms\n", at,
                 noticeMs, ms);
    if (noticeMs > worstNoticeMs) {
      worstNoticeMs = noticeMs;
      worstAt = at;
    }
    worstMs = std::max(worstMs, ms);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["worstNoticeMs"] = worstNoticeMs;
  state.counters["worstWorkerEndMs"] = worstMs;
  state.counters["worstAtMs"] = worstAt;
  state.counters["fullScanMs"] = fullMs;
}

BENCHMARK(BM_BareEnumeration)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullDeepScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanToBareRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProfileOnce)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StopLatency)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
}  // namespace hw

BENCHMARK_MAIN();
