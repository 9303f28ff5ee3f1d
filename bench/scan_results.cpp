// Prints the JSON report of a full deep scan of the benchmark registry
// (every category, administrator, 64-bit), the same format as
// "hwcli scan --json" but without the time taken, so that two builds can
// be compared byte for byte (bench/compare-results.sh).
#include <iostream>
#include <vector>

#include "BenchRegistry.h"
#include "app/hwcli/HwcliCore.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/RegScanner.h"
#include "scanner/ScannerFacade.h"

int main() {
  using namespace hw;
  bench::World& w = bench::TheWorld();
  bench::Install(w);
  TCheckTypeManager table;
  cli::TCliResult result;
  TRegScanner s;
  s.SetIsAdmin(true);
  s.SetScanLevel(slDeep);
  for (int i = 0; i < kScanTypeCount; ++i) {
    s.AddScanType(static_cast<TScanType>(i));
    const TEntry& e = table.GetEntry(i);
    result.categories.push_back(cli::TCliCategory{e.ScanID, e.Section, e.Caption, 0});
  }
  static_cast<RecordingMessenger&>(Messenger()).handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.wParam == notice::kProblemFound) {
      result.results.push_back(s.CurData());
      ++result.categories[s.CurData().ScanSection].count;
    }
    return 0;
  };
  s.Execute();
  result.aborted = s.Status() == SAborted;
  result.keysExamined = s.KeysExamined();
  cli::WriteJson(result, slDeep, std::cout);
  return 0;
}
