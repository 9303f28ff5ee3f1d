#include "cleaner/BackupPlan.h"

#include <unordered_map>

#include "shell/Text.h"

namespace hw {

std::wstring TrimKeyPath(std::wstring_view path) {
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  return std::wstring(path);
}

std::vector<TBackupRoot> GroupForBackup(const std::vector<const TResultData*>& entries, TRegData* curEntry) {
  std::vector<TBackupRoot> roots;
  std::vector<std::unordered_map<std::wstring, std::size_t>> index;   // per root: upper-cased path -> key
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const TResultData* e = *it;
    if (!e || !e->Checked) continue;
    const TRegData& d = e->RegData;
    if (d.RemoveType != ttRegKey && d.RemoveType != ttRegValue) continue;   // not a registry entry
    if (curEntry) *curEntry = d;
    std::size_t r = 0;
    while (r < roots.size() && roots[r].root != d.root) ++r;
    if (r == roots.size()) {
      roots.push_back(TBackupRoot{d.root, {}});
      index.emplace_back();
    }
    const bool whole = d.RemoveType == ttRegKey;
    auto [slot, added] = index[r].try_emplace(ToUpper(TrimKeyPath(d.key)), roots[r].keys.size());
    if (added) {
      TBackupKey k{d.key, whole, {}};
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
  return roots;
}

}  // namespace hw
