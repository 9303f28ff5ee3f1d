#pragma once
// The windows' only way to the scanner: one process-wide TRegScanner, set
// up from the configuration and the category table before each scan.
#include <cstdint>
#include <string>
#include <vector>

#include "scanner/RegScanner.h"
#include "scanner/ScanTypes.h"
#include "shell/Messenger.h"

namespace hw {

class TCheckTypeManager;

// What a scan takes from the configuration. The configuration module fills
// it from its fields of the same names (UsersList, AllUsers, ScanLevel,
// ParWinHandle, ExList).
struct TScanSetup {
  std::vector<std::wstring> UsersList;   // other profiles chosen for scanning (user names)
  bool AllUsers = false;                 // scan every profile
  TScanLevel ScanLevel = slNormal;
  WindowHandle ParWinHandle = 0;         // receives notice 2024
  std::vector<std::wstring> ExList;      // the user's exclusion patterns
};

// Checks the chosen profiles and loads their hives, then sets up the scanner
// (threaded, administrator flag, the ticked categories of `table` in table
// order, level, window, exclusions). False when any step fails; the caller
// then does not start.
bool PrepareScanner(const TScanSetup& setup, TCheckTypeManager& table);
bool PrepareScanner(const TScanSetup& setup);   // with CheckTypes()
void StartScanner();
void StopScanner();
TJobStatus GetScanStatus();
std::uint32_t GetScanKeyCount();
std::wstring GetScanCurKey();
// Copies CurData while the window handles notice 1029; Checked = SafeToFix.
void CopyScanResult(TResultData& out);
// The one scanner, or nullptr before the first PrepareScanner.
TRegScanner* Scanner();
// Frees the scanner (at exit).
void FreeScanner();

}  // namespace hw
