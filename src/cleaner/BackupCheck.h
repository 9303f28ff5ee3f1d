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
  // Records what the registry holds now for one planned key: the whole
  // subtree, or the listed values (a value already gone is not required).
  // False with the reason when something exists but cannot be read.
  bool Capture(RegHandle root, const TBackupKey& key, std::wstring& problem);
  // Empty when the file holds every captured key and value with identical
  // type and bytes; else what is missing or different.
  std::wstring FindMissing(const TRegFileContent& file) const;
  std::size_t KeyCount() const { return fKeys.size(); }

 private:
  struct Key {
    RegHandle root = 0;
    std::wstring path;
    std::vector<TRegValueCopy> values;
  };
  bool CaptureTree(RegHandle root, const std::wstring& path, std::wstring& problem);
  std::vector<Key> fKeys;
};

// Reads a backup back from the disk through the file-system port and
// parses it; false with the reason when it is not a UTF-16LE registration
// file with the version 5 header.
bool ReadBackBackup(std::wstring_view file, RegFileParse& parse, std::wstring& problem);

// Empty when the registry holds what the file sets (and lacks what it
// deletes); else the first difference. A string stored with one NUL more
// than the file's unterminated bytes counts as equal: the registry editor
// adds it when it imports such data.
std::wstring FindRegistryDifference(const TRegFileContent& file);

}  // namespace hw
