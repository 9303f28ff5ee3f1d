#pragma once
// Which keys and values a clean writes to its backup: the ticked entries
// grouped per root, walked from the last entry to the first. A path listed
// for single values becomes a whole key once any entry removes the key.
#include <string>
#include <vector>

#include "scanner/ScanTypes.h"

namespace hw {

struct TBackupKey {
  std::wstring path;                 // as the first entry for it gave it
  bool wholeKey = false;             // the key with its subtree
  std::vector<std::wstring> values;  // else these values only
};

struct TBackupRoot {
  RegHandle root = 0;
  std::vector<TBackupKey> keys;      // in walk order
};

// Roots in the order the walk first meets them. `curEntry`, when given,
// receives the location of each entry as it is handled.
std::vector<TBackupRoot> GroupForBackup(const std::vector<const TResultData*>& entries,
                                        TRegData* curEntry = nullptr);

// A key path without its one trailing backslash.
std::wstring TrimKeyPath(std::wstring_view path);

}  // namespace hw
