// COM, type library, interface and shell extension checks.
#include "scanner/checks/Checks.h"

namespace hw {

// Placeholders: report nothing until the checks are written.
void CheckClassServers(TRegScanner&, std::wstring_view, std::wstring_view) {}
void CheckTypeLibs(TRegScanner&) {}
void CheckInterfaces(TRegScanner&) {}
void CheckClassRoot(TRegScanner&, const TScanHive&) {}
void CheckApprovedShellExt(TRegScanner&, std::wstring_view) {}

}  // namespace hw
