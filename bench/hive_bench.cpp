// The hive reader on the largest corpus hive (an 11.7 MB SYSTEM hive): keys
// plus values read per second, a walk that decodes every value's data, and
// one run of Debian's hivexregedit --export on the same file for the ratio.
// The corpus lives in ../shared/corpora (HW_CORPORA overrides it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry/hive/HiveDigest.h"
#include "registry/hive/HiveWalk.h"

namespace hw::hive {
namespace {

std::string CorpusFile() {
  const char* env = std::getenv("HW_CORPORA");
  std::string base = env ? env : std::string(HW_BENCH_SOURCE_DIR) + "/../../shared/corpora";
  return base + "/hives/regipy/SYSTEM.xz";
}

// The unpacked hive, kept in a temporary file for the external tool.
struct Hive {
  std::vector<std::uint8_t> bytes;
  std::string path = "/tmp/hw-bench-SYSTEM.hive";
  Hive() {
    FILE* p = popen(("xz -dc '" + CorpusFile() + "'").c_str(), "r");
    if (!p) return;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    pclose(p);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~Hive() { std::remove(path.c_str()); }
};

Hive& TheHive() {
  static Hive h;
  return h;
}

class Touch : public HiveVisitor {
 public:
  std::uint64_t sum = 0;
  void EnterKey(const HiveKey& k, unsigned) override { sum += k.name.size(); }
  void Value(const HiveKey&, const HiveValue& v) override { sum += v.size + (v.size ? v.data[0] : 0); }
};

double SecondsPerWalk(bool withDigest) {
  // Best of three walks, each opening the file afresh (checks of every bin and cell included).
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    HiveReader r;
    r.Open(TheHive().bytes);
    HiveWalkStats s;
    std::wstring e;
    if (withDigest) {
      TreeDigest d;
      DigestOfHive(r, d, e);
    } else {
      Touch t;
      WalkHive(r, &t, s, e);
      benchmark::DoNotOptimize(t.sum);
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_OpenAndWalk(benchmark::State& state) {
  Hive& h = TheHive();
  if (h.bytes.empty()) {
    state.SkipWithError("corpus SYSTEM hive not found (xz and ../shared/corpora needed)");
    return;
  }
  HiveWalkStats stats;
  for (auto _ : state) {
    HiveReader r;
    if (!r.Open(h.bytes)) {
      state.SkipWithError("the hive did not open");
      return;
    }
    Touch t;
    std::wstring e;
    WalkHive(r, &t, stats, e);
    benchmark::DoNotOptimize(t.sum);
  }
  state.counters["keys"] = double(stats.keys);
  state.counters["values"] = double(stats.values);
  state.counters["items/s"] =
      benchmark::Counter(double(stats.keys + stats.values), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenAndWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Digest(benchmark::State& state) {
  Hive& h = TheHive();
  if (h.bytes.empty()) {
    state.SkipWithError("corpus SYSTEM hive not found");
    return;
  }
  TreeDigest d;
  for (auto _ : state) {
    HiveReader r;
    r.Open(h.bytes);
    std::wstring e;
    DigestOfHive(r, d, e);
  }
  state.counters["items/s"] =
      benchmark::Counter(double(d.keys + d.values), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Digest)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One export by the external tool against the reader's walk, both timed in this run.
void BM_RatioAgainstHivexregedit(benchmark::State& state) {
  Hive& h = TheHive();
  if (h.bytes.empty() || std::system("command -v hivexregedit >/dev/null 2>&1") != 0) {
    state.SkipWithError("corpus hive or hivexregedit missing");
    return;
  }
  double theirs = 0, ours = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(("hivexregedit --export --prefix P '" + h.path + "' '\\' >/dev/null 2>&1").c_str());
    theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) {
      state.SkipWithError("hivexregedit failed");
      return;
    }
    ours = SecondsPerWalk(false);
  }
  state.counters["hivexregedit_s"] = theirs;
  state.counters["reader_s"] = ours;
  state.counters["ratio"] = theirs / ours;
}
BENCHMARK(BM_RatioAgainstHivexregedit)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace hw::hive

BENCHMARK_MAIN();
