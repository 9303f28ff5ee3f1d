// The tuneup page's first show: parsing the shipped catalogue and loading
// the items for a machine, then one search of every item on the memory
// registry (values absent, or all present and optimized).
#include <benchmark/benchmark.h>

#include <memory>

#include "registry/MemoryRegistry.h"
#include "shell/FakeSystem.h"
#include "shell/SystemFlags.h"
#include "tuneup/FakeTuneup.h"
#include "tuneup/OptCatalogue.h"
#include "tuneup/OptEngine.h"

namespace {

struct Machine {
  Machine() {
    hw::SetSystem(std::make_shared<hw::FakeSystem>());   // Windows 10 64-bit, 8 GiB
    hw::SystemFlags f;
    f.isWin64 = true;
    f.major = 10;
    f.build = 19045;
    hw::SetFlags(f);
    hw::SetTuneupSystem(std::make_shared<hw::FakeTuneupSystem>());
    hw::SetMachineProbes(std::make_shared<hw::FakeMachineProbes>());
    hw::SetRegistry(std::make_shared<hw::MemoryRegistry>());
  }
};

void BM_LoadCatalogue(benchmark::State& state) {
  Machine m;
  const std::wstring text = hw::EmbeddedCatalogueText();
  for (auto _ : state) {
    hw::TMemIniFile ini;
    ini.SetText(text);
    hw::TOptItemList list;
    hw::LoadOptItems(ini, list, {hw::osWin10, true, false, nullptr});
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMicrosecond);

void BM_SearchAll(benchmark::State& state) {
  Machine m;
  hw::TMemIniFile ini;
  ini.SetText(hw::EmbeddedCatalogueText());
  hw::TOptSettingsHelper engine(ini);
  if (state.range(0)) {
    // Every item applied: each row is read and compared.
    for (int i = 0; i < engine.Count(); ++i) engine.Optimize(*engine.Get(i), false);
  }
  for (auto _ : state) {
    engine.SearchUnOptimizedItems();
    benchmark::DoNotOptimize(engine.UnOptCount());
  }
  state.counters["items"] = engine.Count();
}
BENCHMARK(BM_SearchAll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
