#pragma once
// Proof that a backup can put back what a clean removes: what the registry
// held for each planned key when the backup was taken, checked against the
// registration file read back from the disk; and, after an import, the
// file's content checked against the registry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cleaner/BackupPlan.h"
#include "registry/RegFileReader.h"

namespace hw {

struct TRegValueCopy {
  std::wstring name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// The keys and values a registration file sets, as an import leaves them
// (later lines win, deletions remove), looked up without regard to case.
class TRegFileContent {
 public:
  explicit TRegFileContent(const RegFileParse& parse);
  struct Key {
    RegHandle root = 0;
    std::wstring path;
    bool deleted = false;                          // a [-key] line removed it last
    std::map<std::wstring, TRegValueCopy> values;  // upper-cased name
    std::map<std::wstring, bool> deletedValues;    // "name"=- lines
  };
  const Key* Find(RegHandle root, std::wstring_view path) const;
  const std::map<std::wstring, Key>& Keys() const { return fKeys; }

 private:
  Key& Touch(RegHandle root, const std::wstring& path);
  std::map<std::wstring, Key> fKeys;   // "<root>|UPPER PATH"
};

class TBackupExpectation {
 public:
  enum class Outcome {
    Recorded,   // what is there is recorded (a key or value already gone is not required)
    Refused,    // it cannot go through a registration file faithfully, or it is or holds a
                // registry link: this entry alone is left alone; nothing of it is recorded
    Failed,     // something there could not be read or listed: the backup cannot be trusted
  };
  // Records what the registry holds now for one entry's real key: the
  // whole subtree (`values` null), or the listed values. `why` says what
  // was refused or failed.
  Outcome Capture(RegHandle root, const std::wstring& path, const std::vector<std::wstring>* values,
                  std::wstring& why);
  // Empty when the file holds every recorded key and value with identical
  // type and bytes (a string the reader completed with a NUL counts as
  // identical); else what is missing or different.
  std::wstring FindMissing(const TRegFileContent& file) const;
  std::size_t KeyCount() const { return fKeys.size(); }
  // Drops what was recorded after KeyCount() gave `mark` (a refused entry).
  void Forget(std::size_t mark) { fKeys.erase(fKeys.begin() + static_cast<std::ptrdiff_t>(mark), fKeys.end()); }

 private:
  struct Key {
    RegHandle root = 0;
    std::wstring path;
    std::vector<TRegValueCopy> values;
  };
  Outcome CaptureTree(RegHandle root, const std::wstring& path, std::wstring& why);
  std::vector<Key> fKeys;
};

// Reads a backup back from the disk through the file-system port and
// parses it; false with the reason when it is not a UTF-16LE registration
// file with the version 5 header.
bool ReadBackBackup(std::wstring_view file, RegFileParse& parse, std::wstring& problem);

// Empty when the registry holds what the file sets (and lacks what it
// deletes); else the first difference. The file's keys are read where the
// file names them, so data that came back under the other hive's classes
// key is missed, not found through the merged view.
std::wstring FindRegistryDifference(const TRegFileContent& file);

// Whether two values are the same data as an import leaves it: identical,
// or string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) that one side holds
// with one terminating NUL more, which the registry editor adds on import.
bool SameImportedValue(std::uint32_t typeA, const std::vector<std::uint8_t>& a, std::uint32_t typeB,
                       const std::vector<std::uint8_t>& b);

}  // namespace hw
