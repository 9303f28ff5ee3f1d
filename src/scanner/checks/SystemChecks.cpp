// Help file, firewall, font, shared DLL, sound, IFEO, service and MUI cache checks.
#include "scanner/checks/Checks.h"

namespace hw {

// Placeholders: report nothing until the checks are written.
void CheckHelpFiles(TRegScanner&, std::wstring_view) {}
void CheckFirewall(TRegScanner&, std::wstring_view) {}
void CheckFonts(TRegScanner&, std::wstring_view) {}
void CheckSharedDlls(TRegScanner&, std::wstring_view) {}
void CheckSoundEvents(TRegScanner&, const TScanHive&, std::wstring_view) {}
void CheckAudioPolicyStore(TRegScanner&, const TScanHive&, std::wstring_view) {}
void CheckIfeo(TRegScanner&) {}
void CheckServices(TRegScanner&) {}
void CheckMuiCache(TRegScanner&, const TScanHive&, std::wstring_view) {}

}  // namespace hw
