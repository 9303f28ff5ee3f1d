#include "cleaner/BackupPlan.h"

#include <unordered_map>

#include "registry/RegHelpers.h"
#include "registry/RegistryPort.h"
#include "shell/Text.h"

namespace hw {
namespace {

constexpr std::wstring_view kUserClasses = L"Software\\Classes\\";
constexpr std::wstring_view kMachineClasses = L"SOFTWARE\\Classes\\";

// Present, or present as far as can be told (a refused open is not "absent").
bool KeyThere(RegHandle root, const std::wstring& path) {
  RegHandle h = 0;
  const RegStatus st = Registry().OpenKey(root, path, RegAccessFor(path, true), h);
  if (st == regstatus::Success) Registry().CloseKey(h);
  return st != regstatus::FileNotFound;
}

}  // namespace

std::wstring TrimKeyPath(std::wstring_view path) {
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  return std::wstring(path);
}

std::vector<TCleanItem> CopyTickedEntries(const std::vector<const TResultData*>& entries) {
  std::vector<TCleanItem> items;
  for (const TResultData* e : entries) {
    if (!e || !e->Checked) continue;
    if (e->RegData.RemoveType != ttRegKey && e->RegData.RemoveType != ttRegValue) continue;   // not a registry entry
    items.push_back(TCleanItem{e->RegData, e->SafeToFix, {}, L""});
  }
  return items;
}

std::vector<TRegPlace> ResolvePlaces(const TRegData& d) {
  const std::wstring key = TrimKeyPath(d.key);
  if (d.root != HKEY_CLASSES_ROOT_) return {TRegPlace{d.root, key}};
  if (key.empty()) return {};   // the classes root itself is never removed
  const TRegPlace machine{HKEY_LOCAL_MACHINE_, std::wstring(kMachineClasses) + key};
  const TRegPlace user{HKEY_CURRENT_USER_, std::wstring(kUserClasses) + key};
  const bool inMachine = KeyThere(machine.root, machine.key);
  const bool inUser = KeyThere(user.root, user.key);
  std::vector<TRegPlace> places;
  if (d.RemoveType == ttRegValue) {
    // The merged view shows the user's values when the user has the key.
    if (inUser) places.push_back(user);
    else if (inMachine) places.push_back(machine);
    return places;
  }
  // The machine's copy first: when it cannot go, the user's stays too and
  // the key is left as the scan saw it.
  if (inMachine) places.push_back(machine);
  if (inUser) places.push_back(user);
  return places;
}

std::vector<TBackupRoot> GroupForBackup(const std::vector<TCleanItem>& items, TRegData* curEntry) {
  std::vector<TBackupRoot> roots;
  std::vector<std::unordered_map<std::wstring, std::size_t>> index;   // per root: upper-cased path -> key
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->refusal.empty()) continue;
    const TRegData& d = it->reg;
    if (curEntry) *curEntry = d;
    const bool whole = d.RemoveType == ttRegKey;
    for (const TRegPlace& p : it->places) {
      std::size_t r = 0;
      while (r < roots.size() && roots[r].root != p.root) ++r;
      if (r == roots.size()) {
        roots.push_back(TBackupRoot{p.root, {}});
        index.emplace_back();
      }
      auto [slot, added] = index[r].try_emplace(ToUpper(p.key), roots[r].keys.size());
      if (added) {
        TBackupKey k{p.key, whole, {}};
        if (!whole) k.values.push_back(d.value);
        roots[r].keys.push_back(std::move(k));
        continue;
      }
      TBackupKey& k = roots[r].keys[slot->second];
      if (k.wholeKey) continue;
      if (whole) {
        k.wholeKey = true;
        k.values.clear();
      } else {
        k.values.push_back(d.value);
      }
    }
  }
  return roots;
}

}  // namespace hw
