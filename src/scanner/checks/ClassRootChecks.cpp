// The class-root walk of category 0: empty top-level class keys, files
// named anywhere below them, and empty CLSID keys.
#include <optional>
#include <string>
#include <vector>

#include "registry/RegHelpers.h"
#include "scanner/checks/Checks.h"
#include "scanner/checks/ComCheckParts.h"
#include "scanner/checks/ComReasons.h"
#include "shell/Text.h"

namespace hw {

void CheckEmptyClsid(TRegScanner& s, const TScanHive& hive, std::wstring_view key) {
  // A key without values has no default value either, so "no values and
  // no sub-keys" is the whole test.
  const std::wstring path = hive.Key(key);
  RegKeyInfo info;
  const TKeptKey* record = nullptr;
  const TClassKeyState known = hive.root == HKEY_CLASSES_ROOT_ && hive.base.empty() && s.Snapshot()
                                   ? s.Snapshot()->FindClassKey(path, record)
                                   : TClassKeyState::Unknown;
  if (known == TClassKeyState::Absent) return;
  if (record)
    info = record->info;
  else if (!RegKeyInfoOf(hive.root, path, info))
    return;
  if (info.values != 0 || info.subKeys != 0) return;
  const std::wstring user = hive.UserName();
  TProblem p = KeyProblem(hive.root, path, comreason::EmptyCLSID);
  p.user = user;
  Report(s, p);
}

void CheckClassRoot(TRegScanner& s, const TScanHive& classes) {
  // The classes root itself is listed once per scan (the file-type checks
  // walk the same names); another profile's classes key is listed here.
  TKeyNamesPtr shared;
  std::vector<std::wstring> own;
  if (classes.root == HKEY_CLASSES_ROOT_ && classes.base.empty())
    shared = ClassRootNames(s);
  else
    RegSubKeyNames(classes.root, classes.Key(L""), own);
  const std::wstring user = classes.UserName();
  auto reportEmpty = [&](const std::wstring& key) {
    TProblem p = KeyProblem(classes.root, key, reason::EmptyKey);
    p.section = _ACTIVEX;
    p.user = user;
    Report(s, p);
  };
  TValueWalkOptions walk;
  // The file-type checks read the same class keys again: the classes
  // root's walk keeps them for the rest of the scan.
  walk.keepClassKeys = shared ? s.Snapshot() : nullptr;
  for (const std::wstring& name : shared ? shared->names : own) {
    if (s.Aborted()) return;
    const std::wstring shown = classes.FullPath(name);
    s.SetCurKey(shown, true);
    const std::wstring key = classes.Key(name);
    bool removed = false;
    std::optional<RegKeyInfo> top;
    if (!IEquals(name, L"typelib") && !IEquals(name, L"clsid") && !IEquals(name, L"interface")) {
      if (IEquals(name, L"WOW6432NODE") || s.IsExcluded(shown)) {
        // An excluded key excludes everything below it: it is not walked.
        if (RegIsEmptyTree(classes.root, key, &top)) {
          reportEmpty(key);
          removed = true;
        }
      } else {
        // The walk's first read of the key decides whether its tree is
        // empty (a tree without values is removed whole, nothing in it is
        // walked), so the key is opened once for both.
        walk.afterStart = [&](const std::optional<RegKeyInfo>& info, const std::vector<std::wstring>& subKeys,
                              bool listed) {
          top = info;
          if (!info || info->values != 0) return true;
          if (info->subKeys != 0) {
            if (!listed) return true;
            for (const std::wstring& sub : subKeys)
              if (!RegIsEmptyTree(classes.root, key + L"\\" + sub)) return true;
          }
          reportEmpty(key);
          removed = true;
          return false;
        };
        CheckValueFileRefs(s, classes.root, key, classes.user, walk);
      }
    }
    // The empty key's removal takes its CLSID sub-key with it; the 32-bit
    // branch's CLSID is the class list of that view, not a class reference.
    // A key seen to have no sub-keys has no CLSID key to open.
    const bool noSubKeys = top && top->subKeys == 0;
    if (!removed && !noSubKeys && !Trim(name).empty() && !IEquals(name, L"WOW6432NODE"))
      CheckEmptyClsid(s, classes, name + L"\\CLSID");
  }
}

}  // namespace hw
