#pragma once
// The category checks, called by the category blocks (scanner/CategoryBlocks.cpp)
// in the order of their category. Each file below holds one group.
//
// Per-hive checks take a TScanHive and key paths relative to it: for the
// current user the hive is HKEY_CURRENT_USER, for another profile
// HKEY_USERS\<SID> with that user, for the machine HKEY_LOCAL_MACHINE.
#include <string_view>

#include "scanner/checks/CheckApi.h"

namespace hw {

// --- ComChecks.cpp: category 0 and the shell extensions of category 7 ---
// slDeep only: AppID references and class servers of `classPath` ("CLSID",
// "WOW6432Node\CLSID") against the application ids of `appIdPath`.
void CheckClassServers(TRegScanner& s, std::wstring_view appIdPath, std::wstring_view classPath);
void CheckTypeLibs(TRegScanner& s);     // slDeep only
void CheckInterfaces(TRegScanner& s);   // slDeep only
// The class-root walk. The current user: ClassesHive(); another profile:
// HKEY_USERS with base "<SID>\Software\Classes" and that user.
void CheckClassRoot(TRegScanner& s, const TScanHive& classes);
// One approved-list key under HKEY_LOCAL_MACHINE (category 7).
void CheckApprovedShellExt(TRegScanner& s, std::wstring_view key);

// --- FileTypeChecks.cpp: categories 3, 16, 19 ---
void CheckFileTypes(TRegScanner& s);                          // administrator only
void CheckFileExts(TRegScanner& s, const TScanHive& hive);    // the hive's Explorer\FileExts
void CheckApplications(TRegScanner& s);                       // administrator only
void CheckContextMenu(TRegScanner& s, std::wstring_view cls); // administrator only

// --- SoftwareWalkChecks.cpp: category 1 walks ---
// HKEY_LOCAL_MACHINE "Software" or "Software\Wow6432Node".
void CheckMachineSoftware(TRegScanner& s, std::wstring_view key);
// The hive's "Software" (first pass) or "Software\Wow6432Node" (second pass).
void CheckUserSoftware(TRegScanner& s, const TScanHive& hive, bool wow6432Pass);

// --- SoftwareChecks.cpp: categories 1, 2, 9, 10, 11, 15 ---
void CheckInstallerFolders(TRegScanner& s);
void CheckAppPaths(TRegScanner& s, const TScanHive& hive, std::wstring_view key);
void CheckCompatStore(TRegScanner& s, const TScanHive& hive, std::wstring_view key);
void CheckUninstall(TRegScanner& s, const TScanHive& hive, std::wstring_view key);
void CheckStartMenuOrder(TRegScanner& s);
void CheckRunKey(TRegScanner& s, RegHandle root, std::wstring_view key);
void CheckUserEmptyKeys(TRegScanner& s);

// --- SystemChecks.cpp: categories 4, 5, 6, 7, 12, 14, 17, 18 ---
void CheckHelpFiles(TRegScanner& s, std::wstring_view key);    // HKEY_LOCAL_MACHINE
void CheckFirewall(TRegScanner& s, std::wstring_view key);     // HKEY_LOCAL_MACHINE
void CheckFonts(TRegScanner& s, std::wstring_view key);        // HKEY_LOCAL_MACHINE
void CheckSharedDlls(TRegScanner& s, std::wstring_view key);   // HKEY_LOCAL_MACHINE
void CheckSoundEvents(TRegScanner& s, const TScanHive& hive, std::wstring_view key);
void CheckAudioPolicyStore(TRegScanner& s, const TScanHive& hive, std::wstring_view key);
void CheckIfeo(TRegScanner& s);
void CheckServices(TRegScanner& s);
void CheckMuiCache(TRegScanner& s, const TScanHive& hive, std::wstring_view key);

// --- MruChecks.cpp: categories 8, 13 ---
void CheckMruLists(TRegScanner& s, const TScanHive& hive);
void CheckTypedUrls(TRegScanner& s, const TScanHive& hive);

// Where the rest live: CheckClassRoot and CheckEmptyClsid in
// ClassRootChecks.cpp, CheckContextMenu in ContextMenuChecks.cpp, the sound
// checks in SoundChecks.cpp, CheckValueFileRefs in ValueFileRefs.cpp.

}  // namespace hw
