// Software, application path, uninstall, start menu, start-up and empty-key checks.
#include "scanner/checks/Checks.h"

namespace hw {

// Placeholders: report nothing until the checks are written.
void CheckInstallerFolders(TRegScanner&) {}
void CheckAppPaths(TRegScanner&, const TScanHive&, std::wstring_view) {}
void CheckCompatStore(TRegScanner&, const TScanHive&, std::wstring_view) {}
void CheckUninstall(TRegScanner&, const TScanHive&, std::wstring_view) {}
void CheckStartMenuOrder(TRegScanner&) {}
void CheckRunKey(TRegScanner&, RegHandle, std::wstring_view) {}
void CheckUserEmptyKeys(TRegScanner&) {}

}  // namespace hw
