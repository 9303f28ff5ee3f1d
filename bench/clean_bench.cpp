// A clean of 10,000 ticked entries (half whole keys with a small subtree,
// half single values) with a verified backup, on the memory registry and
// the real disk. Counters give the share of backup, verification and removal.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "cleaner/RegCleaner.h"
#include "registry/MemoryRegistry.h"
#include "shell/Codec.h"
#include "shell/FileSystemPort.h"
#include "shell/RecordingMessenger.h"
#include "shell/Text.h"
#include "CleanBenchData.h"

namespace {

using namespace hw;
using hw::bench::Entries;
using hw::bench::Fill;

// Only Execute is meant to be measured, so each iteration prepares its registry, folder and
// cleaner with the clock paused. The registry must be new each time because the clean removes what
// Fill wrote.
void BM_CleanWithBackup(benchmark::State& state) {
  auto messenger = std::make_shared<RecordingMessenger>();
  messenger->record = false;
  SetMessenger(messenger);
  const auto dir = std::filesystem::temp_directory_path() / "hw-clean-bench";
  const std::vector<TResultData> entries = Entries();
  std::vector<const TResultData*> ptrs;
  // These pointers aim into entries, which is const and outlives the loop, so they stay valid for
  // every iteration.
  for (const auto& e : entries) ptrs.push_back(&e);
  double backup = 0, verify = 0, removal = 0;
  std::int64_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto reg = std::make_shared<MemoryRegistry>();
    Fill(*reg);
    SetRegistry(reg);
    // Clears the backup of the previous iteration; a folder that does not exist is no error here.
    std::filesystem::remove_all(dir);
    TRegCleaner cleaner;
    cleaner.SetEntriesList(ptrs);
    cleaner.SetBackupPath(Widen(dir.string()) + L"/");
    cleaner.SetAppPath(Widen(dir.string()) + L"/");
    // Execute is called directly and its results are read right after it, so the work has to be
    // finished when it returns.
    cleaner.SetThreaded(false);
    state.ResumeTiming();
    cleaner.Execute();
    state.PauseTiming();
    if (!cleaner.BackupError().empty()) state.SkipWithError(Narrow(cleaner.BackupError()).c_str());
    backup += cleaner.Timings().backup;
    verify += cleaner.Timings().verify;
    removal += cleaner.Timings().removal;
    removed += cleaner.DelInfo().SafeKeys;
    state.ResumeTiming();
  }
  // The shares are parts of these three stages, not of the whole run: 300, 100 and 600 give 0.3,
  // 0.1 and 0.6.
  const double total = backup + verify + removal;
  state.counters["backup_share"] = backup / total;
  state.counters["verify_share"] = verify / total;
  state.counters["removal_share"] = removal / total;
  state.counters["removed_per_run"] = static_cast<double>(removed) / static_cast<double>(state.iterations());
  SetMessenger(nullptr);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CleanWithBackup)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
