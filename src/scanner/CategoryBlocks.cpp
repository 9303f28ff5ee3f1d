// Each category's block: the progress estimate, notice 1026, then the
// category's checks in their order, for the machine (administrator only
// where the category table says so), the current user and the other
// profiles chosen for the scan.
#include <string>
#include <vector>

#include "registry/RegHelpers.h"
#include "scanner/CheckTypeManager.h"
#include "scanner/RegScanner.h"
#include "scanner/checks/CheckKeys.h"
#include "scanner/checks/Checks.h"

namespace hw {
namespace {

using namespace keys;

// This and the three helpers below all return std::int64_t, so a block can add up their results in
// one AddKeyCount call.
std::int64_t Sub(RegHandle root, std::wstring_view path) { return RegSubKeyCount(root, path); }
std::int64_t Vals(RegHandle root, std::wstring_view path) { return RegValueCount(root, path); }
std::int64_t Deep(RegHandle root, std::wstring_view path) {
  return static_cast<std::int64_t>(RegCountItemsDeep(root, path));
}
std::int64_t Rec(RegHandle root, std::wstring_view path) {
  return static_cast<std::int64_t>(RegCountSubKeysDeep(root, path, true));
}

// What one block needs, built afresh by RunCategoryBlock for each category. It is filled by
// position, so a new field placed before others shifts the initializers there; cur and machine are
// left to their defaults.
struct Ctx {
  TRegScanner& s;
  bool admin, w64, deep;
  std::vector<TScanHive> others;
  TScanHive cur = CurrentUserHive();
  TScanHive machine = MachineHive();
};

void ActiveX(Ctx& c) {
  TRegScanner& s = c.s;
  // The root's count comes with its names, listed once for the whole scan.
  const std::int64_t classRoot = ClassRootNames(s)->subKeys;
  s.AddKeyCount(classRoot);
  if (c.deep) {
    // classRoot enters a deep estimate twice, once above and once in this sum: 5,000 root names
    // with 300, 200 and 400 sub-keys give 10,900.
    s.AddKeyCount(Sub(HKEY_CLASSES_ROOT_, L"CLSID") + Sub(HKEY_CLASSES_ROOT_, L"TypeLib") +
                  Sub(HKEY_CLASSES_ROOT_, L"Interface") + classRoot);
  }
  for (const auto& o : c.others) s.AddKeyCount(Sub(o.root, o.Key(L"Software\\Classes")));
  s.SetCurType(_ACTIVEX);
  // Only these four checks depend on the scan level; the class roots below are checked at every
  // level.
  if (c.deep) {
    CheckClassServers(s, L"AppID", L"CLSID");
    CheckClassServers(s, L"WOW6432Node\\AppID", L"WOW6432Node\\CLSID");
    CheckTypeLibs(s);
    CheckInterfaces(s);
  }
  CheckClassRoot(s, ClassesHive());
  // The hive handed over starts at the profile's Software\Classes instead of its top, which lets
  // CheckClassRoot serve both the merged root and a single profile. The user is carried along
  // unchanged.
  for (const auto& o : c.others) CheckClassRoot(s, TScanHive{o.root, o.Key(L"Software\\Classes"), o.user});
}

void Software(Ctx& c) {
  TRegScanner& s = c.s;
  // The conditions of the estimate have to follow those of the checks further down; a key counted
  // but not visited, or the reverse, puts the progress off.
  if (c.admin) {
    s.AddKeyCount(Sub(HKEY_LOCAL_MACHINE_, L"SOFTWARE"));
    if (c.w64) s.AddKeyCount(Sub(HKEY_LOCAL_MACHINE_, L"SOFTWARE\\Wow6432Node"));
  }
  s.AddKeyCount(Sub(HKEY_CURRENT_USER_, L"Software"));
  if (c.w64) s.AddKeyCount(Sub(HKEY_CURRENT_USER_, L"Software\\Wow6432Node"));
  for (const auto& o : c.others) {
    s.AddKeyCount(Sub(o.root, o.Key(L"Software")));
    if (c.w64) s.AddKeyCount(Sub(o.root, o.Key(L"Software\\Wow6432Node")));
  }
  s.SetCurType(_SoftWare);
  {
    // The list ends up with five entries on 32-bit Windows and seven on 64-bit, as the last two
    // are appended in both cases.
    std::vector<std::wstring> temp = {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                                      L"SOFTWARE\\Microsoft\\Windows\\Help", L"SOFTWARE\\Microsoft\\Windows\\Html Help"};
    if (c.w64) {
      temp.emplace_back(L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\Help");
      temp.emplace_back(L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\Html Help");
    }
    temp.emplace_back(L"SOFTWARE\\Classes");
    temp.emplace_back(L"\\Microsoft\\");
    // The enclosing braces end the guard's lifetime before CheckInstallerFolders, so that check
    // runs outside its scope, while the machine and user checks all run inside it.
    TTempExclusions guard(s, std::move(temp));
    if (c.admin) {
      CheckMachineSoftware(s, L"Software");
      if (c.w64) CheckMachineSoftware(s, L"Software\\Wow6432Node");
    }
    CheckUserSoftware(s, c.cur, false);
    CheckUserSoftware(s, c.cur, true);
    for (const auto& o : c.others) {
      CheckUserSoftware(s, o, false);
      if (c.w64) CheckUserSoftware(s, o, true);
    }
  }
  CheckInstallerFolders(s);
}

void AppPaths(Ctx& c) {
  TRegScanner& s = c.s;
  if (c.admin) {
    s.AddKeyCount(Sub(HKEY_LOCAL_MACHINE_, kAppPaths));
    if (c.w64) s.AddKeyCount(Sub(HKEY_LOCAL_MACHINE_, kAppPathsWow));
    s.AddKeyCount(Deep(HKEY_LOCAL_MACHINE_, kCompatLayers));
  }
  // The braced list compiles only while the three constants share one type. Each profile is
  // visited once per key: with administrator rights and two other profiles, CheckCompatStore runs
  // 1 + 3 + 6 = 10 times.
  for (auto k : {kCompatPersisted, kCompatStore, kCompatLayers}) s.AddKeyCount(Deep(HKEY_CURRENT_USER_, k));
  for (const auto& o : c.others)
    for (auto k : {kCompatPersisted, kCompatStore, kCompatLayers}) s.AddKeyCount(Rec(o.root, o.Key(k)));
  s.SetCurType(_AppPath);
  if (c.admin) {
    CheckAppPaths(s, c.machine, kAppPaths);
    if (c.w64) CheckAppPaths(s, c.machine, kAppPathsWow);
    CheckCompatStore(s, c.machine, kCompatLayers);
  }
  for (auto k : {kCompatPersisted, kCompatStore, kCompatLayers}) CheckCompatStore(s, c.cur, k);
  for (const auto& o : c.others)
    for (auto k : {kCompatPersisted, kCompatStore, kCompatLayers}) CheckCompatStore(s, o, k);
}

void FileTypes(Ctx& c) {
  TRegScanner& s = c.s;
  // Uses the same name list as ActiveX, so whichever of the two blocks runs first pays for reading
  // it.
  if (c.admin) s.AddKeyCount(ClassRootNames(s)->subKeys);
  s.AddKeyCount(Sub(HKEY_CURRENT_USER_, kFileExts));
  for (const auto& o : c.others) s.AddKeyCount(Sub(o.root, o.Key(kFileExts)));
  s.SetCurType(_FileType);
  if (c.admin) CheckFileTypes(s);
  CheckFileExts(s, c.cur);
  for (const auto& o : c.others) CheckFileExts(s, o);
}

// Machine keys are read here without an admin test, as in the other blocks that touch only the
// machine; whether such a block runs without those rights is settled by the category table in
// RunCategoryBlock.
void HelpFiles(Ctx& c) {
  TRegScanner& s = c.s;
  s.AddKeyCount(Vals(HKEY_LOCAL_MACHINE_, kHtmlHelp) + Vals(HKEY_LOCAL_MACHINE_, kHelp));
  if (c.w64) s.AddKeyCount(Vals(HKEY_LOCAL_MACHINE_, kHtmlHelpWow) + Vals(HKEY_LOCAL_MACHINE_, kHelpWow));
  s.SetCurType(_HelpFiles);
  CheckHelpFiles(s, kHelp);
  CheckHelpFiles(s, kHtmlHelp);
  if (c.w64) {
    CheckHelpFiles(s, kHelpWow);
    CheckHelpFiles(s, kHtmlHelpWow);
  }
}

void Firewall(Ctx& c) {
  // The estimate and the checks loop over the same array, so a key added to kFirewallKeys is
  // picked up by both.
  for (auto k : kFirewallKeys) c.s.AddKeyCount(Deep(HKEY_LOCAL_MACHINE_, k));
  c.s.SetCurType(_FWALL);
  for (auto k : kFirewallKeys) CheckFirewall(c.s, k);
}

void Fonts(Ctx& c) {
  c.s.AddKeyCount(Vals(HKEY_LOCAL_MACHINE_, kFonts));
  if (c.w64) c.s.AddKeyCount(Vals(HKEY_LOCAL_MACHINE_, kFontsWow));
  c.s.SetCurType(_Fonts);
  CheckFonts(c.s, kFonts);
  if (c.w64) CheckFonts(c.s, kFontsWow);
}

void SharedDlls(Ctx& c) {
  TRegScanner& s = c.s;
  s.AddKeyCount(Deep(HKEY_LOCAL_MACHINE_, kSharedDllsWow) + Deep(HKEY_LOCAL_MACHINE_, kApprovedShellExt));
  if (c.w64) s.AddKeyCount(Deep(HKEY_LOCAL_MACHINE_, kSharedDlls) + Deep(HKEY_LOCAL_MACHINE_, kApprovedShellExtWow));
  s.SetCurType(_SharedDLL);
  CheckSharedDlls(s, kSharedDlls);
  if (c.w64) CheckSharedDlls(s, kSharedDllsWow);
  // Created after the shared DLL checks, so the two exclusions apply only to the shell extension
  // checks. The entries are taken by index; a third one in the array would not be used until it is
  // added here.
  TTempExclusions guard(s, {std::wstring(kApprovedShellExtExclusions[0]), std::wstring(kApprovedShellExtExclusions[1])});
  CheckApprovedShellExt(s, kApprovedShellExt);
  if (c.w64) CheckApprovedShellExt(s, kApprovedShellExtWow);
}

void Mru(Ctx& c) {
  TRegScanner& s = c.s;
  auto estimate = [&](const TScanHive& h) {
    // Only the first kMruKeysEstimated entries are counted, so the order of kMruKeys matters and
    // the constant must not exceed the array's length.
    for (std::size_t i = 0; i < kMruKeysEstimated; ++i) s.AddKeyCount(Sub(h.root, h.Key(kMruKeys[i])));
    if (c.deep) s.AddKeyCount(Sub(h.root, h.Key(kUserAssist)));
  };
  estimate(c.cur);
  for (const auto& o : c.others) estimate(o);
  s.SetCurType(_MRU);
  CheckMruLists(s, c.cur);
  for (const auto& o : c.others) CheckMruLists(s, o);
}

void Uninstall(Ctx& c) {
  TRegScanner& s = c.s;
  if (c.admin) s.AddKeyCount(Rec(HKEY_LOCAL_MACHINE_, kUninstall) + Rec(HKEY_LOCAL_MACHINE_, kUninstallWow));
  s.AddKeyCount(Rec(HKEY_CURRENT_USER_, kUninstall));
  // Other profiles are counted and checked under kUninstall alone, like the current user.
  for (const auto& o : c.others) s.AddKeyCount(Rec(o.root, o.Key(kUninstall)));
  s.SetCurType(_Uninstall);
  if (c.admin) {
    CheckUninstall(s, c.machine, kUninstall);
    CheckUninstall(s, c.machine, kUninstallWow);
  }
  CheckUninstall(s, c.cur, kUninstall);
  for (const auto& o : c.others) CheckUninstall(s, o, kUninstall);
}

void StartMenu(Ctx& c) {
  c.s.AddKeyCount(Sub(HKEY_CURRENT_USER_, kStartMenu2Programs));
  c.s.SetCurType(_StartMenu);
  CheckStartMenuOrder(c.s);
}

void Startup(Ctx& c) {
  TRegScanner& s = c.s;
  // Holds the one walk over the run keys, called first to count and then to check, so both passes
  // see the same keys in the same order. With four run keys, an administrator on 64-bit Windows
  // gets 12 calls and a user without those rights gets 4.
  auto each = [&](auto&& fn) {
    for (auto k : kRunKeys) {
      if (c.admin) fn(HKEY_LOCAL_MACHINE_, std::wstring(kRunBase) + std::wstring(k));
    }
    for (auto k : kRunKeys) fn(HKEY_CURRENT_USER_, std::wstring(kRunBase) + std::wstring(k));
    if (c.admin && c.w64)
      for (auto k : kRunKeys) fn(HKEY_LOCAL_MACHINE_, std::wstring(kRunBaseWow) + std::wstring(k));
  };
  each([&](RegHandle root, const std::wstring& key) { s.AddKeyCount(Vals(root, key)); });
  s.SetCurType(_Startup);
  each([&](RegHandle root, const std::wstring& key) { CheckRunKey(s, root, key); });
}

void Sound(Ctx& c) {
  TRegScanner& s = c.s;
  if (c.admin) s.AddKeyCount(Rec(HKEY_USERS_, kDefaultAppEvents));
  s.AddKeyCount(Rec(HKEY_CURRENT_USER_, kAppEvents) + Sub(HKEY_CURRENT_USER_, kAudioPolicyStore));
  for (const auto& o : c.others) s.AddKeyCount(Rec(o.root, o.Key(kAppEvents)) + Sub(o.root, o.Key(kAudioPolicyStore)));
  s.SetCurType(_Sound);
  // The default sounds belong to no profile, so a hive is made up on the spot with an empty prefix
  // and no user; the path is then taken from HKEY_USERS itself, as in the estimate.
  if (c.admin) CheckSoundEvents(s, TScanHive{HKEY_USERS_, L"", nullptr}, kDefaultAppEvents);
  CheckSoundEvents(s, c.cur, kAppEvents);
  for (const auto& o : c.others) CheckSoundEvents(s, o, kAppEvents);
  CheckAudioPolicyStore(s, c.cur, kAudioPolicyStore);
  for (const auto& o : c.others) CheckAudioPolicyStore(s, o, kAudioPolicyStore);
}

void TypedUrls(Ctx& c) {
  c.s.AddKeyCount(Vals(HKEY_CURRENT_USER_, kTypedUrls));
  for (const auto& o : c.others) c.s.AddKeyCount(Vals(o.root, o.Key(kTypedUrls)));
  c.s.SetCurType(_IEUrl);
  CheckTypedUrls(c.s, c.cur);
  for (const auto& o : c.others) CheckTypedUrls(c.s, o);
}

void Ifeo(Ctx& c) {
  // CheckIfeo receives no key, so the keys counted here have to be kept in step with those it
  // visits by hand.
  c.s.AddKeyCount(Sub(HKEY_LOCAL_MACHINE_, kIfeo));
  if (c.w64) c.s.AddKeyCount(Sub(HKEY_LOCAL_MACHINE_, kIfeoWow));
  c.s.SetCurType(_IFEO);
  CheckIfeo(c.s);
}

void EmptyKeys(Ctx& c) {
  TRegScanner& s = c.s;
  // An empty path counts the direct sub-keys of HKEY_USERS, one for each loaded hive.
  s.AddKeyCount(Sub(HKEY_USERS_, L""));
  s.SetCurType(_EMPTY);
  // HKEY_USERS\.DEFAULT stays excluded until the next scan starts.
  s.AddTempExclusion(L"HKEY_USERS\\.DEFAULT");
  // These exclusions belong to the guard and last until the block returns, unlike the one added
  // directly above.
  TTempExclusions guard(s, {L"HKEY_USERS\\*\\Software\\Microsoft", L"HKEY_USERS\\*\\Classes",
                           L"HKEY_USERS\\*\\Software\\Policies", L"HKEY_USERS\\*\\Printers", L"HKEY_USERS\\*\\Software",
                           L"HKEY_USERS\\*\\SYSTEM", L"HKEY_USERS\\*Wow6432Node"});
  CheckUserEmptyKeys(s);
}

void Applications(Ctx& c) {
  c.s.AddKeyCount(Sub(HKEY_CLASSES_ROOT_, L"Applications"));
  c.s.SetCurType(_APP);
  CheckApplications(c.s);
}

void Services(Ctx& c) {
  c.s.AddKeyCount(Sub(HKEY_LOCAL_MACHINE_, kServices));
  c.s.SetCurType(_Services);
  CheckServices(c.s);
}

void MuiCache(Ctx& c) {
  c.s.AddKeyCount(Vals(HKEY_CURRENT_USER_, kMuiCache));
  for (const auto& o : c.others) c.s.AddKeyCount(Vals(o.root, o.Key(kMuiCache)));
  c.s.SetCurType(_MUICache);
  CheckMuiCache(c.s, c.cur, kMuiCache);
  for (const auto& o : c.others) CheckMuiCache(c.s, o, kMuiCache);
}

void ContextMenu(Ctx& c) {
  // Counts both places a class keeps its menu entries: plain verbs under shell and handlers under
  // shellex.
  auto estimate = [&](std::wstring_view cls) {
    const std::wstring base(cls);
    c.s.AddKeyCount(Sub(HKEY_CLASSES_ROOT_, base + L"\\shell") +
                    Sub(HKEY_CLASSES_ROOT_, base + L"\\shellex\\ContextMenuHandlers"));
  };
  for (auto cls : kContextMenuClasses) estimate(cls);
  // Adds to the estimate only; this class is not among those passed to CheckContextMenu below.
  estimate(kContextMenuEstimateExtra);
  c.s.SetCurType(_ContextMenu);
  for (auto cls : kContextMenuClasses) CheckContextMenu(c.s, cls);
}

using BlockFn = void (*)(Ctx&);
// Indexed by the TScanType value, so the order has to match that enumeration exactly. A missing
// entry still compiles but leaves a null pointer at the end, which RunCategoryBlock would call; an
// extra one is a compile error.
constexpr BlockFn kBlocks[kScanTypeCount] = {
    ActiveX, Software, AppPaths, FileTypes, HelpFiles, Firewall, Fonts, SharedDlls, Mru, Uninstall,
    StartMenu, Startup, Sound, TypedUrls, Ifeo, EmptyKeys, Applications, Services, MuiCache, ContextMenu,
};

}  // namespace

void RunCategoryBlock(TRegScanner& s, TScanType id) {
  // Has to come first, since id is used below as a table index.
  if (id >= kScanTypeCount) return;
  // Categories that need administrator rights as a whole are skipped
  // without them: no notice, no results.
  if (CategoryInfo(id).admin == TCategoryInfo::Yes && !s.IsAdmin()) return;
  // The other profiles are asked for again in each category, so a block does not depend on an
  // earlier one having run.
  Ctx c{s, s.IsAdmin(), s.Win64(), s.ScanLevel() == slDeep, OtherUserHives()};
  // Blocks only add to the count, so without this reset the previous category's estimate would
  // carry over.
  s.SetKeyCount(0);
  kBlocks[id](c);
}

}  // namespace hw
