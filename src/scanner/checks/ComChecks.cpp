// COM checks of category 0: class servers, AppID and ProgID references,
// type libraries and interfaces; and the approved shell extensions of
// category 7.
#include <algorithm>
#include <string>
#include <vector>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "scanner/FileRefs.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/ComCheckParts.h"
#include "scanner/checks/ComReasons.h"
#include "shell/SystemFlags.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr RegHandle kClasses = HKEY_CLASSES_ROOT_;

bool Exists(TRegScanner& s, std::wstring_view key) { return ClassKeyExists(s, key); }

std::wstring ClassesPath(std::wstring_view key) { return SubKeyPath(L"HKEY_CLASSES_ROOT", key); }

// One value of an open server key that should name an existing file.
bool ReportMissingFile(TRegScanner& s, std::wstring_view key, std::wstring_view name, const std::wstring& text,
                       bool help, const RegKeyInfo& info) {
  const std::wstring path = ExtractFileRef(text, true);
  // Other values or sub-keys keep the key; the value alone goes.
  const bool valueOnly = info.subKeys > 0 || info.values > 1;
  TProblem p;
  p.root = kClasses;
  p.key = key;
  p.value = valueOnly ? name : std::wstring_view();
  p.data = path;
  p.removal = valueOnly ? ttRegValue : ttRegKey;
  return ReportIfMissing(s, p, path, help ? reason::HelpFileNotExist : reason::FileNotExist);
}

// CheckFileValue for the default value (with its CodeBase first) and, when
// `serverExecutable`, then for "ServerExecutable", on one open of the key.
// A key that does not open (absent or denied) reports nothing.
bool CheckServerKey(TRegScanner& s, std::wstring_view key, std::wstring_view name, bool help,
                    bool serverExecutable) {
  if (s.Aborted()) return false;
  TOrvaRegistry reg;
  reg.SetRootKey(kClasses);
  reg.SetAccess(RegAccessFor(key, true));
  if (!reg.OpenKeyReadOnly(key)) return false;
  RegKeyInfo info;
  const bool counted = reg.GetKeyInfo(info);
  // A value the counts rule out is not asked for (most server keys hold
  // only their default value).
  auto valueText = [&](std::wstring_view value) {
    return counted && !MayHoldValue(info, value) ? std::wstring() : reg.GetDataAsString(value);
  };
  // The CodeBase's own result does not count, and the empty-key verdict is
  // left to the default value (one entry per key).
  if (name.empty()) ReportMissingFile(s, key, L"CodeBase", valueText(L"CodeBase"), help, info);
  const std::wstring text = valueText(name);
  bool reported = false;
  if (text.empty() && info.values == 0 && (info.subKeys == 0 || RegIsEmptyTree(kClasses, key))) {
    TProblem p = KeyProblem(kClasses, key, help ? comreason::EmptyHelpdirctory : comreason::EmptyKeyLower);
    Report(s, p);
    reported = true;
  }
  if (ReportMissingFile(s, key, name, text, help, info) || reported) return true;
  return serverExecutable && !s.Aborted() &&
         ReportMissingFile(s, key, L"ServerExecutable", valueText(L"ServerExecutable"), help, info);
}

}  // namespace

bool SubKeyNameSet(RegHandle root, std::wstring_view key, std::vector<std::wstring>& upperNames) {
  if (!RegSubKeyNames(root, key, upperNames)) return false;
  for (auto& n : upperNames) FoldUpperInPlace(n);
  std::sort(upperNames.begin(), upperNames.end());
  return true;
}

bool HasName(const std::vector<std::wstring>& upperNames, std::wstring_view name) {
  // Comparing by upper-case form is the order the upper-cased list was
  // sorted in; the name is not copied (this runs a dozen times per class).
  return std::binary_search(upperNames.begin(), upperNames.end(), name,
                            [](std::wstring_view a, std::wstring_view b) { return ICompare(a, b) < 0; });
}

bool CheckFileValue(TRegScanner& s, std::wstring_view key, std::wstring_view name, bool help) {
  return CheckServerKey(s, key, name, help, false);
}

void CheckProgIdRef(TRegScanner& s, std::wstring_view classKey, const std::vector<std::wstring>* upperSubKeys) {
  std::wstring progId;
  RegReadValueText(kClasses, SubKeyPath(classKey, L"ProgID"), L"", true, progId);
  if (progId.empty() || Exists(s, progId)) return;
  // A class whose sub-keys were listed has no TypeLib key unless listed.
  if (upperSubKeys ? HasName(*upperSubKeys, L"TypeLib") && Exists(s, SubKeyPath(classKey, L"TypeLib"))
                   : Exists(s, SubKeyPath(classKey, L"TypeLib")))
    return;
  TProblem p = KeyProblem(kClasses, classKey, comreason::ProgId);
  p.data = progId;
  p.params = progId;
  p.safe = false;
  p.section = _ACTIVEX;
  Report(s, p);
}

void CheckClassServers(TRegScanner& s, std::wstring_view appIdPath, std::wstring_view classPath) {
  std::vector<std::wstring> knownAppIds, classIds;
  SubKeyNameSet(kClasses, appIdPath, knownAppIds);
  // Since Windows 7 the AppID key is shared by both views: a 32-bit class
  // may name an id that only the native list holds.
  if (!IEquals(appIdPath, L"AppID")) {
    std::vector<std::wstring> shared;
    SubKeyNameSet(kClasses, L"AppID", shared);
    knownAppIds.insert(knownAppIds.end(), shared.begin(), shared.end());
    std::sort(knownAppIds.begin(), knownAppIds.end());
  }
  RegSubKeyNames(kClasses, classPath, classIds);
  for (const std::wstring& id : classIds) {
    if (s.Aborted()) return;
    const std::wstring cls = SubKeyPath(classPath, id);
    s.SetCurKey(ClassesPath(cls), true);
    // Most classes have two or three of the server keys: list them once
    // rather than opening every candidate.
    std::vector<std::wstring> present;
    std::wstring appId;
    bool listed = false;
    {
      TOrvaRegistry reg;
      reg.SetRootKey(kClasses);
      reg.SetAccess(RegAccessFor(cls, true));
      if (reg.OpenKeyReadOnly(cls)) {
        RegKeyInfo info;
        const bool counted = reg.GetKeyInfo(info);
        listed = counted && reg.GetKeyNames(present, {}, &info);
        if (!counted || MayHoldValue(info, L"AppID")) appId = reg.GetDataAsString(L"AppID");
      }
      for (auto& n : present) FoldUpperInPlace(n);
      std::sort(present.begin(), present.end());
    }
    bool reported = false;
    for (std::wstring_view server : kServerKeys) {
      const std::size_t slash = server.find(L'\\');
      if (listed && !HasName(present, server.substr(0, slash))) continue;
      if (CheckServerKey(s, SubKeyPath(cls, server), L"", false, slash == std::wstring_view::npos)) {
        reported = true;
        break;
      }
    }
    if (reported) continue;

    if (!appId.empty() && !HasName(knownAppIds, appId)) {
      TProblem p;
      p.root = kClasses;
      p.key = cls;
      p.value = L"AppID";
      p.data = appId;
      p.params = appId;   // the application id that is not registered
      p.removal = ttRegValue;
      p.reason = comreason::InvalidAppID;
      p.section = _ACTIVEX;
      Report(s, p);
    }
    if (!listed || HasName(present, L"TypeLib")) {
      const std::wstring typeLib = SubKeyPath(cls, L"TypeLib");
      if (RegIsEmptyTree(kClasses, typeLib)) {
        TProblem p = KeyProblem(kClasses, typeLib, reason::EmptyKey);
        p.section = _ACTIVEX;
        Report(s, p);
      }
    }
    if (!listed || HasName(present, L"ProgID")) CheckProgIdRef(s, cls, listed ? &present : nullptr);
  }
}

void CheckTypeLibs(TRegScanner& s) {
  std::vector<std::wstring> libs;
  RegSubKeyNames(kClasses, L"TypeLib", libs);
  for (const std::wstring& lib : libs) {
    if (s.Aborted()) return;
    const std::wstring libKey = SubKeyPath(L"TypeLib", lib);
    s.SetCurKey(ClassesPath(libKey), true);
    std::vector<std::wstring> versions;
    RegSubKeyNames(kClasses, libKey, versions);
    for (const std::wstring& v : versions) {
      const std::wstring versionKey = SubKeyPath(libKey, v);
      CheckFileValue(s, SubKeyPath(versionKey, L"HELPDIR"), L"", true);
      auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
      if (!v.empty() && digit(v.front()) && digit(v.back())) CheckComSources(s, kClasses, versionKey);
    }
  }
}

void CheckComSources(TRegScanner& s, RegHandle root, std::wstring_view key) {
  const std::wstring rootName = RootKeyName(root);
  // Depth-first without recursion: a hostile tree may nest 512 levels.
  std::vector<std::wstring> pending{std::wstring(key)};
  std::vector<std::wstring> names;
  std::wstring shown;
  while (!pending.empty()) {
    if (s.Aborted()) return;
    const std::wstring current = std::move(pending.back());
    pending.pop_back();
    TOrvaRegistry reg;
    reg.SetRootKey(root);
    reg.SetAccess(RegAccessFor(current, true));
    if (!reg.OpenKeyReadOnly(current)) continue;
    names.clear();
    reg.GetValueNames(names);
    for (const std::wstring& name : names) {
      if (s.Aborted()) return;
      shown.assign(rootName).append(L"\\").append(current).append(L"\\").append(name);
      s.SetCurKey(shown, false);
      const std::wstring text = reg.GetDataAsString(name);
      const std::wstring path = ExtractFileRef(text, true);
      if (path.empty()) continue;
      TProblem p;
      p.root = root;
      p.key = current;
      p.value = name;
      p.data = text;
      p.removal = ttRegKey;
      std::wstring params;
      if (IsDriveHintType(DriveTypeText(std::wstring_view(path).substr(0, 3)))) {
        params = DriveHintParams(path);
        p.params = params;
        p.safe = false;
        p.reason = comreason::ComSourceNotExist1;
      } else if (!FileExistsEx(path)) {
        p.reason = comreason::ComSourceNotExist;
        p.params = path;   // what was looked for
      } else {
        continue;
      }
      Report(s, p);
    }
    names.clear();
    reg.GetKeyNames(names);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      const std::wstring trimmed = Trim(*it);
      if (trimmed.empty() || IEquals(trimmed, L"helpdir")) continue;
      pending.push_back(SubKeyPath(current, *it));
    }
  }
}

bool IsUnknownComId(TRegScanner& s, std::wstring_view id) {
  for (std::wstring_view base : {L"CLSID", L"TypeLib", L"Interface"})
    if (Exists(s, SubKeyPath(base, id))) return false;
  if (Flags().isWin64)
    for (std::wstring_view base : {L"Wow6432Node\\Interface", L"Wow6432Node\\TypeLib", L"Wow6432Node\\CLSID"})
      if (Exists(s, SubKeyPath(base, id))) return false;
  return true;
}

void CheckInterfaces(TRegScanner& s) {
  std::vector<std::wstring> ids;
  RegSubKeyNames(kClasses, L"Interface", ids);
  for (const std::wstring& iid : ids) {
    if (s.Aborted()) return;
    const std::wstring itf = SubKeyPath(L"Interface", iid);
    s.SetCurKey(ClassesPath(itf), true);
    std::vector<std::wstring> present;
    const bool listed = SubKeyNameSet(kClasses, itf, present);
    for (std::wstring_view sub : kInterfaceKeys) {
      if (listed && !HasName(present, sub)) continue;
      const std::wstring key = SubKeyPath(itf, sub);
      std::wstring ref;
      if (!RegReadValueText(kClasses, key, L"", true, ref)) continue;
      if (ref.find(L'{') == std::wstring::npos && !Trim(ref).empty()) ref = L"{" + ref + L"}";
      if (ref.empty() || !IsUnknownComId(s, ref) || ToUpper(ref).find(L"IUNKNOWN") != std::wstring::npos) continue;
      TProblem p;
      p.root = kClasses;
      p.key = key;
      p.data = ref;
      p.params = ref;
      p.removal = ttRegValue;
      p.reason = comreason::ReferActivex;
      Report(s, p);
    }
  }
}

void CheckApprovedShellExt(TRegScanner& s, std::wstring_view key) {
  std::vector<std::wstring> names;
  RegValueNames(HKEY_LOCAL_MACHINE_, key, names);
  const std::wstring shownBase = SubKeyPath(L"HKEY_LOCAL_MACHINE", key);
  for (const std::wstring& clsid : names) {
    if (s.Aborted()) return;
    // The default value names no class.
    if (Trim(clsid).empty()) continue;
    s.SetCurKey(SubKeyPath(shownBase, clsid), true);
    if (Exists(s, SubKeyPath(L"CLSID", clsid)) || Exists(s, SubKeyPath(L"WOW6432Node\\CLSID", clsid))) continue;
    std::wstring text;
    RegReadValueText(HKEY_LOCAL_MACHINE_, key, clsid, true, text);
    TProblem p;
    p.root = HKEY_LOCAL_MACHINE_;
    p.key = key;
    p.value = clsid;
    p.data = text;
    p.params = text;
    p.removal = ttRegValue;
    p.reason = comreason::InvalidShellExtensions;
    Report(s, p);
  }
}

}  // namespace hw
