// Category 1's walks of the machine's and the users' software keys.
#include <vector>

#include "registry/RegHelpers.h"
#include "scanner/checks/Checks.h"
#include "shell/Text.h"

namespace hw {

// Looks at the direct sub-keys of a software key, reports those whose tree is empty and hands the
// others to CheckValueFileRefs unless they are excluded. Both functions take these steps, one on
// the machine hive and one on a user's hive. A non-empty Wow6432Node branch is not searched along
// with its parent; the user check can take it in a pass of its own.
void CheckMachineSoftware(TRegScanner& s, std::wstring_view key) {
  std::vector<std::wstring> names;
  RegSubKeyNames(HKEY_LOCAL_MACHINE_, key, names);
  const TScanHive machine = MachineHive();
  for (const std::wstring& v : names) {
    if (s.Aborted()) return;
    if (v == L"Microsoft") continue;   // exact case, as the system writes it
    const std::wstring sub = std::wstring(key) + L"\\" + v;
    s.SetCurKey(machine.FullPath(sub), true);
    if (RegIsEmptyTree(HKEY_LOCAL_MACHINE_, sub)) {
      TProblem p;
      p.root = HKEY_LOCAL_MACHINE_;
      p.key = sub;
      p.removal = ttRegKey;
      p.reason = reason::EmptyKeys;
      p.section = _SoftWare;
      Report(s, p);
    } else if (!IEquals(v, L"WOW6432NODE") && s.CanAddResult(HKEY_LOCAL_MACHINE_, sub, L"")) {
      CheckValueFileRefs(s, HKEY_LOCAL_MACHINE_, sub, nullptr);
    }
  }
}

void CheckUserSoftware(TRegScanner& s, const TScanHive& hive, bool wow6432Pass) {
  // A named object lasts until the function returns and so covers the whole loop; an unnamed one
  // would be gone at the end of this statement.
  TTempExclusions guard(s, {L"SOFTWARE\\WOW6432NODE\\Microsoft\\Windows", L"SOFTWARE\\Microsoft\\Windows"});
  const std::wstring base = hive.Key(wow6432Pass ? L"Software\\Wow6432Node" : L"Software");
  std::vector<std::wstring> names;
  RegSubKeyNames(hive.root, base, names);
  const std::wstring user = hive.UserName();
  for (const std::wstring& v : names) {
    if (s.Aborted()) return;
    const std::wstring sub = base + L"\\" + v;
    // sub already starts with the hive's base, so it is shown from the root alone.
    s.SetCurKey(TScanHive{hive.root, L"", nullptr}.FullPath(sub), true);
    if (RegIsEmptyTree(hive.root, sub)) {
      TProblem p;
      p.root = hive.root;
      p.key = sub;
      p.removal = ttRegKey;
      p.reason = reason::EmptyKey;
      p.section = _SoftWare;
      p.user = user;
      Report(s, p);
    } else if (!IEquals(v, L"WOW6432NODE") && s.CanAddResult(hive.root, sub, L"")) {
      CheckValueFileRefs(s, hive.root, sub, hive.user);
    }
  }
}

}  // namespace hw
