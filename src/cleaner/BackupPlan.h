#pragma once
// What a clean works on and writes to its backup. The ticked entries are
// copied once when the clean starts (a tick changed meanwhile changes
// nothing), and each is resolved to the real keys it stands for: an entry
// under the merged classes root names the user's and/or the machine's
// classes key, and those, not the merged view, are backed up and removed.
// The backup groups the real keys per root, walked from the last entry to
// the first; a path listed for single values becomes a whole key once any
// entry removes the key.
//
// Threads: CopyTickedEntries on the thread that owns the entries (the
// window's); the rest on the clean's worker.
#include <string>
#include <vector>

#include "scanner/ScanTypes.h"

namespace hw {

// A key where it really lives: never the merged classes root.
struct TRegPlace {
  RegHandle root = 0;
  std::wstring key;   // without a trailing backslash
};

// One ticked entry as the clean took it.
struct TCleanItem {
  TRegData reg;                   // as the scan reported it (the classes root stays as it is)
  bool safe = false;
  std::vector<TRegPlace> places;  // the real keys; empty when nothing is there any more
  std::wstring refusal;           // why it is left alone; empty: it is removed
};

// The ticked registry entries (keys and values), in list order.
std::vector<TCleanItem> CopyTickedEntries(const std::vector<const TResultData*>& entries);

// The real keys of an entry. Outside the classes root: the key itself. Under
// it, for a key: the machine's classes key and the user's, each when it
// exists, so that the key leaves the merged view; for a value: the key the
// merged view reads it from (the user's when that key exists).
std::vector<TRegPlace> ResolvePlaces(const TRegData& d);

struct TBackupKey {
  std::wstring path;                 // as the first entry for it gave it
  bool wholeKey = false;             // the key with its subtree
  std::vector<std::wstring> values;  // else these values only
};

struct TBackupRoot {
  RegHandle root = 0;
  std::vector<TBackupKey> keys;      // in walk order
};

// The places of the items not refused, grouped: roots in the order the walk
// first meets them. `curEntry`, when given, receives the location of each
// entry as it is handled.
std::vector<TBackupRoot> GroupForBackup(const std::vector<TCleanItem>& items, TRegData* curEntry = nullptr);

// A key path without its one trailing backslash.
std::wstring TrimKeyPath(std::wstring_view path);

}  // namespace hw
