#pragma once
// Exact undo: before an item is applied, the values it will change are
// recorded as they are (type and bytes, or absent), and code-handled
// settings as their state text. Reverting puts back what the user had.
// The journal is one INI file in the data folder, replaced whole on every
// change (written beside and renamed over the old one). Called on the
// thread that runs the tuneup engine only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "registry/RegTypes.h"
#include "shell/IniFile.h"

namespace hw {

struct TJournalValue {
  RegHandle root = 0;
  std::wstring key, name;
  bool present = false;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

struct TJournalEntry {
  std::vector<TJournalValue> values;
  std::wstring state;        // a code-handled setting as it was (empty: none)
};

class TOptJournal {
 public:
  // An empty path keeps no journal: every call does nothing and Find finds nothing.
  explicit TOptJournal(std::wstring path = L"");
  bool Enabled() const { return !fPath.empty(); }
  const std::wstring& Path() const { return fPath; }

  std::optional<TJournalEntry> Find(const std::wstring& id) const;
  // Keeps an entry that exists already: a second apply must not overwrite
  // what the user had before the first. False when the file cannot be written.
  bool Record(const std::wstring& id, const TJournalEntry& entry);
  bool Remove(const std::wstring& id);

  // The value as it is now, read through the registry port (either view by the path's rule).
  static TJournalValue Capture(RegHandle root, const std::wstring& key, const std::wstring& name);
  // Writes it back (or deletes it when it was absent); false when that fails.
  static bool Put(const TJournalValue& v);

 private:
  bool Load(TMemIniFile& ini) const;
  std::wstring fPath;
};

}  // namespace hw
