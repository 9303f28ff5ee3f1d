/*
 * Keeps the single cleaner and decides when it may be set up or started. SetupCleaner has to come
 * first, since it creates the object and RunCleaner refuses without it. Until then, and again
 * after FreeCleaner, the getters answer with zero or empty results.
 */
#include "cleaner/CleanerFacade.h"

#include <memory>

#include "registry/RegPaths.h"
#include "scanner/ScannerFacade.h"

namespace hw {
namespace {
std::unique_ptr<TRegCleaner> gCleaner;
}

bool SetupCleaner(WindowHandle parWin, std::wstring_view appPath, std::wstring_view backupPath, bool createData,
                  bool threaded, const std::vector<const TResultData*>& entries) {
  if (!gCleaner) gCleaner = std::make_unique<TRegCleaner>();
  TRegCleaner& c = *gCleaner;
  // The worker walks the entry list: it must not change under it.
  if (c.Busy()) return false;
  c.SetParWin(parWin);
  c.SetEntriesList(entries);
  c.SetCreateData(createData);
  c.SetAppPath(appPath);
  c.SetBackupPath(AddTrailingBackslash(backupPath));
  c.SetThreaded(threaded);
  return true;
}

bool RunCleaner() {
  if (!gCleaner || IsEngineBusy()) return false;
  gCleaner->Execute();
  return true;
}

bool IsEngineBusy() {
  const TJobStatus st = GetScanStatus();
  // A paused scan is still under way, so it blocks a clean just as a running one does.
  return st == SBusy || st == SPause || IsCleanerBusy();
}

bool IsCleanerBusy() { return gCleaner && gCleaner->Busy(); }
std::int32_t GetCleanProgress() { return gCleaner ? gCleaner->CurProcessCount() : 0; }
std::wstring GetCleanBackupFile() { return gCleaner ? gCleaner->BackupFile() : std::wstring(); }
std::wstring GetCleanBackupError() { return gCleaner ? gCleaner->BackupError() : std::wstring(); }

std::wstring GetCleanBackupPath() {
  // Without this test, a clean that made no backup would yield the folder followed by a bare
  // ".reg".
  if (!gCleaner || gCleaner->BackupFile().empty()) return L"";
  return gCleaner->BackupPath() + gCleaner->BackupFile() + L".reg";
}

TCleanKeyInfo GetCleanInfo() { return gCleaner ? gCleaner->DelInfo() : TCleanKeyInfo{}; }

void GetCleanFailures(std::vector<std::wstring>& list) {
  if (!gCleaner) return;
  const auto& f = gCleaner->FailList();
  // Appends, so whatever the caller's list already holds stays in front.
  list.insert(list.end(), f.begin(), f.end());
}

void WaitForCleaner() {
  if (gCleaner) gCleaner->WaitForWorker();
}

TRegCleaner* Cleaner() { return gCleaner.get(); }

void FreeCleaner() { gCleaner.reset(); }

}  // namespace hw
