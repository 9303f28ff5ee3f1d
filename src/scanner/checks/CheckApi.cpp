/*
 * Turns a hive and a relative path into registry key paths, answers class-root questions and
 * passes a check's findings to the scanner. Class-root lookups go through the scan's snapshot when
 * there is one and straight to the registry otherwise. Findings flow from ReportIfMissing through
 * ReportDriveRule to Report, which ends in AddResult.
 */
#include "scanner/checks/CheckApi.h"

#include "registry/RegHelpers.h"
#include "registry/RegPaths.h"
#include "scanner/FileRefs.h"

namespace hw {

std::wstring TScanHive::Key(std::wstring_view rel) const {
  if (base.empty()) return std::wstring(rel);
  std::wstring k = base;
  // An empty rel gives base itself, with no trailing backslash.
  if (!rel.empty()) {
    k += L'\\';
    k.append(rel);
  }
  return k;
}

std::wstring TScanHive::FullPath(std::wstring_view rel) const {
  std::wstring p = RootKeyName(root);
  const std::wstring k = Key(rel);
  if (!k.empty()) {
    p += L'\\';
    p += k;
  }
  return p;
}

TScanHive MachineHive() { return TScanHive{HKEY_LOCAL_MACHINE_, L"", nullptr}; }
TScanHive CurrentUserHive() { return TScanHive{HKEY_CURRENT_USER_, L"", nullptr}; }
TScanHive ClassesHive() { return TScanHive{HKEY_CLASSES_ROOT_, L"", nullptr}; }

std::vector<TScanHive> OtherUserHives() {
  std::vector<TScanHive> out;
  for (const TUserInfo& u : UserList()) {
    // With an empty SID, base would be empty and Key would address paths directly under
    // HKEY_USERS.
    if (u.IsCurUser || !u.Checked || u.StringSID.empty()) continue;
    if (!RegKeyExistsOrDenied(HKEY_USERS_, u.StringSID)) continue;
    // The hive points at the list entry, so that entry must outlive it.
    out.push_back(TScanHive{HKEY_USERS_, u.StringSID, &u});
  }
  return out;
}

TKeyNamesPtr ClassRootNames(TRegScanner& s) {
  const auto stop = [&s] { return s.Aborted(); };
  if (TScanSnapshot* snapshot = s.Snapshot()) return snapshot->ClassRootNames(stop);
  bool complete = false;
  // `complete` is dropped here, so a caller must ask s.Aborted() to tell a shortened list from a
  // full one.
  return ListSubKeys(HKEY_CLASSES_ROOT_, L"", stop, complete);
}

bool ClassKeyExists(TRegScanner& s, std::wstring_view path) {
  if (TScanSnapshot* snapshot = s.Snapshot()) return snapshot->ClassKeyExists(path);
  return RegKeyExistsOrDenied(HKEY_CLASSES_ROOT_, path);
}

TTempExclusions::TTempExclusions(TRegScanner& s, std::vector<std::wstring> patterns)
    : fScanner(s), fPatterns(std::move(patterns)) {
  fScanner.AddTempExclusions(fPatterns);
}

TTempExclusions::~TTempExclusions() {
  fScanner.RemoveTempExclusions(fPatterns);
}

void Report(TRegScanner& s, const TProblem& p) {
  s.AddResult(p.root, p.key, p.value, p.data, p.safe, p.section == _None ? s.CurType() : p.section, p.removal,
              p.reason.id, p.reason.text, p.params, p.user, p.openKey);
}

std::wstring DriveHintParams(std::wstring_view path) {
  std::wstring params(path.substr(0, 1));
  params += L',';
  params.append(DriveTypeText(path.substr(0, 3)));
  return params;
}

bool ReportDriveRule(TRegScanner& s, TProblem p, std::wstring_view path) {
  if (!IsDriveHintType(DriveTypeText(path.substr(0, 3)))) return false;
  const std::wstring params = DriveHintParams(path);
  p.reason = reason::FileNotExist1;
  p.safe = false;
  // TProblem holds only a view, so the local string must live until Report returns.
  p.params = params;
  Report(s, p);
  return true;
}

bool ReportIfMissing(TRegScanner& s, TProblem p, std::wstring_view path, const TReason& missing) {
  if (path.empty() || FileExistsEx(path)) return false;
  // The rule works on a copy: when it declines, p still has its own safe flag and parameters.
  if (ReportDriveRule(s, p, path)) return true;
  p.reason = missing;
  if (p.params.empty()) p.params = path;
  Report(s, p);
  return true;
}

}  // namespace hw
