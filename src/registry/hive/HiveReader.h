#pragma once
// A read-only reader of registry hive files. It checks the base block, every
// hive bin and the chain of cells inside each bin when it opens the file, then
// decodes key nodes, value lists, sub-key lists (lf, lh, li, ri), big data
// (db) and security cells on request, each access bounds-checked. Damaged
// input gives a false result and a message in Error(), never a crash; memory
// stays proportional to the file.
// Thread-safety: one reader per thread (decoding reuses internal buffers).
#include <cstdint>
#include <string>
#include <vector>

#include "registry/hive/HiveFormat.h"

namespace hw::hive {

struct HiveHeader {
  std::uint32_t sequence1 = 0, sequence2 = 0;
  std::uint64_t lastWritten = 0;       // FILETIME
  std::uint32_t major = 0, minor = 0;
  std::uint32_t fileType = 0;          // 0 primary file; anything else is a log
  std::uint32_t rootCell = 0;
  std::uint32_t binsSize = 0;
  std::uint32_t checksum = 0;
  std::wstring fileName;               // the file name Windows embedded (may be empty)
  bool Dirty() const { return sequence1 != sequence2; }
};

struct HiveKey {
  std::uint32_t cell = kNoCell;
  std::uint16_t flags = 0;
  std::uint64_t lastWritten = 0;
  std::uint32_t parent = kNoCell;
  std::uint32_t subKeyCount = 0;
  std::uint32_t subKeyList = kNoCell;
  std::uint32_t valueCount = 0;
  std::uint32_t valueList = kNoCell;
  std::uint32_t security = kNoCell;
  std::uint32_t classCell = kNoCell;
  std::uint16_t classLength = 0;       // bytes
  std::wstring name;
};

struct HiveValue {
  std::uint32_t cell = kNoCell;
  std::wstring name;                   // empty: the key's default value
  std::uint32_t type = 0;
  std::uint16_t flags = 0;
  // The data: points into the file, or into the reader's buffer for big data
  // (valid until the next ReadValue).
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

class HiveReader {
 public:
  // Takes the whole file. False when it is no usable hive; Error() says why.
  bool Open(std::vector<std::uint8_t> file);
  const std::wstring& Error() const { return fError; }
  const HiveHeader& Header() const { return fHeader; }
  std::uint64_t FileSize() const { return fFile.size(); }

  bool ReadKey(std::uint32_t cell, HiveKey& key);
  // The key's sub-key node cells in stored order; the count must match the node.
  bool SubKeyCells(const HiveKey& key, std::vector<std::uint32_t>& cells);
  bool ValueCells(const HiveKey& key, std::vector<std::uint32_t>& cells);
  // With `withData` false only name, type and size are decoded.
  bool ReadValue(std::uint32_t cell, HiveValue& value, bool withData = true);
  bool ReadSecurity(std::uint32_t cell, std::vector<std::uint8_t>& descriptor);
  bool ReadClass(const HiveKey& key, std::wstring& className);

 private:
  // The payload of an allocated cell (after its size field).
  bool Cell(std::uint32_t offset, const std::uint8_t*& payload, std::uint32_t& size, const wchar_t* what);
  bool Fail(const std::wstring& message, std::uint32_t offset = kNoCell);
  bool CheckBins();
  bool AppendList(std::uint32_t list, std::vector<std::uint32_t>& cells, bool nested, std::uint32_t limit);
  bool IsCellStart(std::uint32_t offset) const;

  std::vector<std::uint8_t> fFile;
  const std::uint8_t* fBins = nullptr;
  std::uint32_t fBinsSize = 0;
  std::vector<std::uint64_t> fCellStarts;   // one bit per 8-byte slot of the bins
  HiveHeader fHeader;
  std::wstring fError;
  std::vector<std::uint8_t> fBigData;
};

// Text of a key or value name stored in a hive: Latin-1 when compressed, else UTF-16LE.
std::wstring DecodeHiveName(const std::uint8_t* p, std::size_t size, bool compressed);

}  // namespace hw::hive
