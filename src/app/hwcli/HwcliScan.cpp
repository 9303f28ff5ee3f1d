/*
 * Runs one registry scan to its end and gathers the findings, counts per category and timing for
 * the console's report. RunScan ticks the chosen categories, installs a messenger whose handler
 * copies each problem and redraws a progress line, then starts the scanner and blocks until its
 * worker is done. A stop request sets a flag and stops the scanner, and RunScan still returns
 * normally with what was found so far.
 */
#include <atomic>
#include <chrono>

#include "app/hwcli/HwcliCore.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ScannerFacade.h"
#include "shell/RecordingMessenger.h"
#include "shell/Text.h"

namespace hw::cli {
namespace {

// Nothing sets this back to false, so a later scan in the same process would be stopped at its
// first scanner notice.
std::atomic<bool> gStopRequested{false};

}  // namespace

bool StopRequested() { return gStopRequested; }

void RequestStop() {
  gStopRequested = true;
  StopScanner();
}

TCliResult RunScan(const TCliOptions& options, std::ostream& progress) {
  using Clock = std::chrono::steady_clock;
  TCliResult result;
  TCheckTypeManager table;
  for (int i = 0; i < table.GetCount(); ++i) {
    TEntry& e = table.GetEntry(i);
    e.Checked = options.categories.empty() ? e.Recommended : false;
  }
  for (TScanType id : options.categories) table.GetEntry(id).Checked = true;
  // Follows the table's order, not the order of the options, and a category named twice is listed
  // once.
  for (int i = 0; i < table.GetCount(); ++i) {
    const TEntry& e = table.GetEntry(i);
    if (e.Checked) result.categories.push_back(TCliCategory{e.ScanID, e.Section, e.Caption, 0});
  }

  // No window here: the notices are handled on the worker while it waits,
  // exactly as a window would handle them.
  auto messenger = std::make_shared<RecordingMessenger>();
  messenger->record = false;
  std::wstring caption;
  Clock::time_point lastShown{};
  // Captures this function's locals by reference, so the messenger has to be taken out again
  // before RunScan returns.
  messenger->handler = [&](const TRecordedMessage& m) -> std::intptr_t {
    if (m.message != notice::kScanner) return 0;
    if (gStopRequested) StopScanner();
    switch (m.wParam) {
      case notice::kCategoryStarted:
        caption = table.GetEntry(static_cast<int>(m.lParam)).Caption;
        break;
      case notice::kProblemFound: {
        TResultData d;
        CopyScanResult(d);
        result.results.push_back(std::move(d));
        break;
      }
      case notice::kKeyExamined: {
        const auto now = Clock::now();
        if (now - lastShown < std::chrono::milliseconds(100)) return 0;
        lastShown = now;
        const TRegScanner* s = Scanner();
        std::string line = Narrow(caption) + ": " + std::to_string(s ? s->KeysExamined() : 0) + " keys, " +
                           std::to_string(result.results.size()) + " problems";
        // Padding to 78 columns wipes the tail of a longer earlier line, and cutting keeps the
        // text from wrapping.
        line.resize(78, ' ');   // one line, overwritten in place
        progress << '\r' << line << std::flush;
        break;
      }
      default: break;
    }
    return 0;
  };
  SetMessenger(messenger);

  TScanSetup setup;
  setup.ScanLevel = options.level;
  setup.ExList = options.exclusions;
  setup.UsersList = options.users;
  setup.AllUsers = options.allUsers;
  const auto start = Clock::now();
  if (PrepareScanner(setup, table)) {
    StartScanner();
    if (TRegScanner* s = Scanner()) {
      // This thread leaves the result alone until the worker has ended, so the handler can fill it
      // without a lock.
      s->WaitForWorker();
      result.keysExamined = s->KeysExamined();
    }
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.aborted = GetScanStatus() == SAborted;
  progress << '\r' << std::string(78, ' ') << '\r' << std::flush;
  SetMessenger(nullptr);

  for (const TResultData& r : result.results)
    for (TCliCategory& c : result.categories)
      if (c.id == r.ScanSection) ++c.count;
  return result;
}

}  // namespace hw::cli
