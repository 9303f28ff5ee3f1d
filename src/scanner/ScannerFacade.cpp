/*
 * Keeps one scanner object, created by the first preparation and reused until it is freed.
 * PrepareScanner puts the setup into the user list and the scanner, StartScanner then runs it, and
 * the getters read its progress. While no scanner exists, the other calls do nothing or return
 * SStop, 0, an empty string or nullptr.
 */
#include "scanner/ScannerFacade.h"

#include <memory>

#include "registry/UserList.h"
#include "scanner/CheckTypeManager.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw {
namespace {
std::unique_ptr<TRegScanner> gScanner;
}

bool PrepareScanner(const TScanSetup& setup, TCheckTypeManager& table) {
  try {
    for (TUserInfo& u : UserList()) {
      if (u.IsCurUser) continue;
      bool chosen = setup.AllUsers;
      for (const auto& name : setup.UsersList) chosen = chosen || IEquals(name, u.UserName);
      // Written for unchosen profiles too, so a tick from an earlier setup is cleared.
      // OtherUserHives reads it later.
      u.Checked = chosen;
    }
    LoadUserHives();
    if (!gScanner) gScanner = std::make_unique<TRegScanner>();
    TRegScanner& s = *gScanner;
    s.SetThreaded(true);
    s.SetIsAdmin(Flags().isAdmin);
    // The scanner is reused, so categories of the previous setup must go before the ticked ones
    // are added.
    s.ClearScanType();
    for (int i = 0; i < table.GetCount(); ++i)
      if (table.GetEntry(i).Checked) s.AddScanType(table.GetEntry(i).ScanID);
    s.SetScanLevel(setup.ScanLevel);
    s.SetParWin(setup.ParWinHandle);
    s.SetExcluded(setup.ExList);
    return true;
  } catch (...) {
    return false;
  }
}

bool PrepareScanner(const TScanSetup& setup) { return PrepareScanner(setup, CheckTypes()); }

void StartScanner() {
  if (!gScanner) return;
  const TJobStatus st = gScanner->Status();
  if (st == SStop || st == SAborted) gScanner->Start();
}

void StopScanner() {
  if (!gScanner) return;
  const TJobStatus st = gScanner->Status();
  if (st == SBusy || st == SPause) gScanner->Stop();
}

TJobStatus GetScanStatus() { return gScanner ? gScanner->Status() : SStop; }

std::uint32_t GetScanKeyCount() {
  if (!gScanner) return 0;
  const std::int64_t n = gScanner->KeyCount();
  // Negative counts give 0; larger ones keep their low 32 bits, so 4294967297 returns 1.
  return n < 0 ? 0u : static_cast<std::uint32_t>(n & 0xFFFFFFFF);
}

std::wstring GetScanCurKey() { return gScanner ? gScanner->CurKey() : std::wstring(); }

void CopyScanResult(TResultData& out) {
  if (!gScanner) return;
  out = gScanner->CurData();
  out.Checked = out.SafeToFix;
}

TRegScanner* Scanner() { return gScanner.get(); }

void FreeScanner() { gScanner.reset(); }

}  // namespace hw
