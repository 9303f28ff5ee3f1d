#include "schedule/AutoRun.h"

#include "cleaner/CleanRecord.h"
#include "cleaner/CleanerFacade.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/ConfigBinding.h"
#include "scanner/ScannerFacade.h"
#include "shell/Language.h"
#include "shell/Text.h"

namespace hw {

TCheckType CheckTypeFromArgs(const std::vector<std::wstring>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring a = ToLower(args[i]);
    if (a != L"a" && a != L"-a") continue;
    if (i + 1 >= args.size()) return ctSafe;
    const std::wstring next = ToLower(args[i + 1]);
    return next == L"all" || next == L"-all" ? ctAll : ctSafe;
  }
  return ctSafe;
}

void SelectAutoRunCategories(TCheckTypeManager& table) {
  if (table.GetCheckedCount() > 0) return;
  for (int i = 0; i < table.GetCount(); ++i) table.GetEntry(i).Checked = table.GetEntry(i).Recommended;
}

bool CoversWholeScreen(const WindowHandle (&corners)[4]) {
  for (WindowHandle w : corners)
    if (!w || w != corners[0]) return false;
  return true;
}

TAutoRun::TAutoRun(TConfig& config, TCheckTypeManager& table, TCheckType type, WindowHandle window,
                   std::function<TDateTime()> now)
    : fConfig(config), fTable(table), fType(type), fWindow(window), fNow(std::move(now)) {
  SelectAutoRunCategories(fTable);
}

bool TAutoRun::MustAskBeforeClose() { return IsEngineBusy(); }

bool TAutoRun::Start() {
  if (IsEngineBusy()) return false;
  TScanSetup setup = ScanSetupFrom(fConfig);
  setup.ParWinHandle = fWindow;
  bool prepared = false;
  try {
    prepared = PrepareScanner(setup, fTable);
  } catch (...) {
    // A category or exclusion that cannot be set up: nothing is scanned.
  }
  if (!prepared) return false;
  StartScanner();
  return true;
}

TAutoStep TAutoRun::OnScanNotice(std::uintptr_t what) {
  switch (what) {
    case notice::kScanStarted:
      fAnimate = true;
      fHint = Translate(kTextAutoScanning);
      return TAutoStep::Wait;
    case notice::kProblemFound: {
      TResultData d;
      CopyScanResult(d);
      d.Checked = fType == ctAll ? true : d.SafeToFix;
      fEntries.push_back(std::move(d));
      return TAutoStep::Wait;
    }
    case notice::kScanEnded:
      fAnimate = false;
      return StartClean();
    default:
      return TAutoStep::Wait;
  }
}

TAutoStep TAutoRun::StartClean() {
  // A stopped scan cleans nothing: its list is not the whole picture the user asked for.
  if (GetScanStatus() == SAborted) return TAutoStep::Close;
  std::vector<const TResultData*> ticked;
  for (const TResultData& e : fEntries)
    if (e.Checked) ticked.push_back(&e);
  if (ticked.empty()) return TAutoStep::Close;
  // The entries stay in fEntries, unmoved, until the clean has ended.
  if (!SetupCleaner(fWindow, fConfig.DataPath, fConfig.BackupDir, true, true, ticked)) return TAutoStep::Close;
  return RunCleaner() ? TAutoStep::Wait : TAutoStep::Close;
}

TAutoStep TAutoRun::OnCleanNotice(std::uintptr_t what) {
  if (what == notice::kCleanStarted) {
    fHint = Translate(kTextAutoCleaning);
    return TAutoStep::Wait;
  }
  if (what == notice::kCleanEnded) return CleanEnded();
  return TAutoStep::Wait;
}

TAutoStep TAutoRun::CleanEnded() {
  fBackupError = GetCleanBackupError();
  if (!fBackupError.empty()) {
    // Nothing was removed: the notice says so, and no clean is recorded
    // (no restore entry for a backup that does not exist).
    fNoticeTotal = 0;
    for (const TResultData& e : fEntries) fNoticeTotal += e.Checked ? 1 : 0;
    fNoticeCleaned = 0;
    return TAutoStep::ShowNotice;
  }
  const TCleanKeyInfo info = GetCleanInfo();
  if (RecordLastClean(fConfig, fNow())) fConfig.SaveConfig();   // a failed write keeps the record in memory
  fNoticeTotal = info.TotalKeys;
  fNoticeCleaned = info.TotalKeys - info.FailRemove;
  return TAutoStep::ShowNotice;
}

}  // namespace hw
