/*
 * Reads a registry hive held in memory and hands out its keys, values, security descriptors and
 * class names. Open has to succeed first: it checks the base block, then walks the bins and
 * records where allocated cells start. After that, each reference goes through Cell, which accepts
 * only a recorded start and gives the payload's bounds, and the readers check their lengths
 * against those bounds. A caller goes from ReadKey to SubKeyCells and ValueCells for offsets, then
 * back to ReadKey or on to ReadValue. Failures return false and leave their text in fError.
 */
#include "registry/hive/HiveReader.h"

#include "shell/Codec.h"

namespace hw::hive {
namespace {

// Leading zeros are dropped but the last digit is kept, so 0x1020 gives "0x1020" and zero gives
// "0x0".
std::wstring Hex(std::uint32_t v) {
  static const wchar_t* digits = L"0123456789ABCDEF";
  std::wstring s = L"0x";
  bool started = false;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const unsigned d = (v >> shift) & 0xF;
    if (d || started || shift == 0) { s += digits[d]; started = true; }
  }
  return s;
}

// Looks at two bytes without a length test. That holds for any payload from Cell, because the
// smallest cell is 8 bytes and leaves 4 after its size field.
bool Signature(const std::uint8_t* p, const char* sig) { return p[0] == sig[0] && p[1] == sig[1]; }

}  // namespace

// A compressed name has one byte per character, and each byte becomes the character of the same
// number. Otherwise the name is UTF-16 and an odd last byte is dropped: 5 bytes give two units.
std::wstring DecodeHiveName(const std::uint8_t* p, std::size_t size, bool compressed) {
  if (compressed) {
    std::wstring s(size, L'\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = wchar_t(p[i]);
    return s;
  }
  return FromUtf16Le(p, size & ~std::size_t(1));
}

// Returns false in all cases so that callers can report and leave in one statement. Passing
// kNoCell means there is no place to name. A later call replaces the earlier message, so a caller
// wanting both must join them, as Open does for the root key.
bool HiveReader::Fail(const std::wstring& message, std::uint32_t offset) {
  fError = message;
  if (offset != kNoCell) fError += L" (cell " + Hex(offset) + L")";
  return false;
}

bool HiveReader::Open(std::vector<std::uint8_t> file) {
  fFile = std::move(file);
  fError.clear();
  // Emptied before the first check: after an early failure the bins size is 0, so IsCellStart
  // refuses any offset instead of using the previous file's map.
  fBins = nullptr;
  fBinsSize = 0;
  fHeader = {};
  fCellStarts.clear();
  if (fFile.size() >= 4 && fFile[0] == 'C' && fFile[1] == 'R' && fFile[2] == 'E' && fFile[3] == 'G')
    return Fail(L"Windows 9x registry file, not a hive of the NT family");
  if (fFile.size() < 4 || fFile[0] != 'r' || fFile[1] != 'e' || fFile[2] != 'g' || fFile[3] != 'f')
    return Fail(L"not a registry hive file (no \"regf\" signature)");
  // One base block and one bin make 8192 bytes at least, which also covers the fixed header
  // offsets read below.
  if (fFile.size() < kBaseBlockSize + kBinAlign) return Fail(L"hive file is truncated: no hive bins");
  const std::uint8_t* b = fFile.data();
  fHeader.sequence1 = Le32(b + 4);
  fHeader.sequence2 = Le32(b + 8);
  fHeader.lastWritten = Le64(b + 12);
  fHeader.major = Le32(b + 20);
  fHeader.minor = Le32(b + 24);
  fHeader.fileType = Le32(b + 28);
  fHeader.rootCell = Le32(b + 36);
  fHeader.binsSize = Le32(b + 40);
  fHeader.checksum = Le32(b + kChecksumOffset);
  // The name field is 64 bytes, 32 UTF-16 units, and ends at the first NUL if there is one.
  std::wstring name = FromUtf16Le(b + 48, 64);
  if (auto nul = name.find(L'\0'); nul != std::wstring::npos) name.resize(nul);
  fHeader.fileName = name;
  if (BaseBlockChecksum(b) != fHeader.checksum) return Fail(L"base block checksum does not match");
  if (fHeader.major != 1 || fHeader.minor < 2 || fHeader.minor > 6)
    return Fail(L"unsupported hive format version " + std::to_wstring(fHeader.major) + L"." +
                std::to_wstring(fHeader.minor));
  if (fHeader.fileType != 0) return Fail(L"transaction log, not a primary hive file");
  if (fHeader.binsSize == 0 || fHeader.binsSize % kBinAlign != 0)
    return Fail(L"hive bins size " + std::to_wstring(fHeader.binsSize) + L" is not a multiple of 4096");
  // Added in 64 bits because a size of 0xFFFFF000 plus 4096 would wrap to 0 in 32 bits and pass.
  if (std::uint64_t(fHeader.binsSize) + kBaseBlockSize > fFile.size())
    return Fail(L"hive file is truncated: the base block announces " + std::to_wstring(fHeader.binsSize) +
                L" bytes of hive bins");
  // The bins are not copied: fBins points into fFile, so fFile must stay unchanged while cells are
  // in use.
  fBins = b + kBaseBlockSize;
  fBinsSize = fHeader.binsSize;
  if (!CheckBins()) return false;
  HiveKey root;
  if (!ReadKey(fHeader.rootCell, root)) return Fail(L"root key unreadable: " + fError);
  return true;
}

// Every bin must carry its own offset and size, and its cells must tile it
// exactly; the start of every cell is remembered so that a reference into the
// middle of a cell or into a bin header is caught.
bool HiveReader::CheckBins() {
  // One bit stands for each 8 bytes, the cell granularity, so a 4096-byte bin needs 512 bits, or 8
  // words.
  fCellStarts.assign((fBinsSize / 8 + 63) / 64, 0);
  std::uint32_t pos = 0;
  while (pos < fBinsSize) {
    const std::uint8_t* h = fBins + pos;
    if (h[0] != 'h' || h[1] != 'b' || h[2] != 'i' || h[3] != 'n')
      return Fail(L"hive bin at " + Hex(pos) + L" has no \"hbin\" signature");
    const std::uint32_t offset = Le32(h + 4), size = Le32(h + 8);
    if (offset != pos) return Fail(L"hive bin at " + Hex(pos) + L" names offset " + Hex(offset));
    // The loop condition keeps pos below fBinsSize, so the subtraction cannot wrap; refusing size
    // 0 makes the walk move forward.
    if (size == 0 || size % kBinAlign != 0 || size > fBinsSize - pos)
      return Fail(L"hive bin at " + Hex(pos) + L" has a bad size " + std::to_wstring(size));
    std::uint32_t cell = pos + kBinHeaderSize;
    const std::uint32_t end = pos + size;
    while (cell < end) {
      if (end - cell < 4) return Fail(L"hive bin at " + Hex(pos) + L" ends inside a cell header", cell);
      const std::int32_t raw = std::int32_t(Le32(fBins + cell));
      // A negative size marks an allocated cell and a positive one a free cell: -128 is 128 bytes
      // in use. Negating in 64 bits keeps the smallest 32-bit value from overflowing.
      const std::uint32_t length = raw < 0 ? std::uint32_t(-std::int64_t(raw)) : std::uint32_t(raw);
      if (length < 8 || length % 8 != 0 || length > end - cell)
        return Fail(L"cell with bad size " + std::to_wstring(raw) + L" in hive bin at " + Hex(pos), cell);
      // Free cells get no bit, so a reference to one is refused later. Offset 4128 sets bit 4 of
      // word 8.
      if (raw < 0) fCellStarts[cell / 512] |= std::uint64_t(1) << ((cell / 8) % 64);
      cell += length;
    }
    pos = end;
  }
  return true;
}

bool HiveReader::IsCellStart(std::uint32_t offset) const {
  // The range test must come before the map lookup, which it keeps inside fCellStarts. kNoCell
  // already fails the alignment test.
  return offset % 8 == 0 && offset < fBinsSize && (fCellStarts[offset / 512] >> ((offset / 8) % 64) & 1);
}

// Gives the bytes after the 4-byte size field, so a stored size of -128 yields a payload of 124.
// The size needs no new check because CheckBins validated it before setting the bit. `what` only
// names the reference in the error text.
bool HiveReader::Cell(std::uint32_t offset, const std::uint8_t*& payload, std::uint32_t& size, const wchar_t* what) {
  if (!IsCellStart(offset))
    return Fail(std::wstring(what) + L" points to no allocated cell", offset);
  const std::uint32_t length = std::uint32_t(-std::int64_t(std::int32_t(Le32(fBins + offset))));
  payload = fBins + offset + 4;
  size = length - 4;
  return true;
}

// Fills the key from the fixed 76-byte part and the name behind it. The offsets of lists, class
// and security are taken over unchecked; the method that follows each one checks it. On failure
// the key may be partly filled.
bool HiveReader::ReadKey(std::uint32_t cell, HiveKey& key) {
  const std::uint8_t* p;
  std::uint32_t size;
  if (!Cell(cell, p, size, L"key node")) return false;
  if (size < 76 || !Signature(p, "nk")) return Fail(L"key node without \"nk\" signature", cell);
  key.cell = cell;
  key.flags = Le16(p + 2);
  key.lastWritten = Le64(p + 4);
  key.parent = Le32(p + 16);
  key.subKeyCount = Le32(p + 20);
  key.subKeyList = Le32(p + 28);
  key.valueCount = Le32(p + 36);
  key.valueList = Le32(p + 40);
  key.security = Le32(p + 44);
  key.classCell = Le32(p + 48);
  const std::uint16_t nameLength = Le16(p + 72);
  key.classLength = Le16(p + 74);
  if (nameLength > size - 76) return Fail(L"key name runs past its cell", cell);
  key.name = DecodeHiveName(p + 76, nameLength, key.flags & kKeyCompName);
  return true;
}

// `limit` is the number of sub-keys the key counts: an index that names the
// same list again and again cannot make the result grow past it.
bool HiveReader::AppendList(std::uint32_t list, std::vector<std::uint32_t>& cells, bool nested, std::uint32_t limit) {
  const std::uint8_t* p;
  std::uint32_t size;
  if (!Cell(list, p, size, L"sub-key list")) return false;
  if (size < 4) return Fail(L"sub-key list too small", list);
  const std::uint32_t count = Le16(p + 2);
  // The count never passes the limit, so the subtraction cannot wrap: with a limit of 10 and 7
  // cells gathered, a list of 4 is refused. An index is exempt because its count is of lists, not
  // keys.
  if (!Signature(p, "ri") && count > limit - cells.size())
    return Fail(L"sub-key lists hold more keys than their key counts", list);
  if (Signature(p, "lf") || Signature(p, "lh")) {
    // Entries are 8 bytes, of which only the leading cell offset is used. A 36-byte payload has
    // room for (36 - 4) / 8 = 4 of them.
    if (count > (size - 4) / 8) return Fail(L"sub-key list runs past its cell", list);
    for (std::uint32_t i = 0; i < count; ++i) cells.push_back(Le32(p + 4 + 8 * i));
  } else if (Signature(p, "li")) {
    if (count > (size - 4) / 4) return Fail(L"sub-key list runs past its cell", list);
    for (std::uint32_t i = 0; i < count; ++i) cells.push_back(Le32(p + 4 + 4 * i));
  } else if (Signature(p, "ri")) {
    // An index of lists; Windows never nests one index in another.
    if (nested) return Fail(L"index list inside an index list", list);
    if (count > (size - 4) / 4) return Fail(L"index list runs past its cell", list);
    for (std::uint32_t i = 0; i < count; ++i)
      if (!AppendList(Le32(p + 4 + 4 * i), cells, true, limit)) return false;
  } else {
    return Fail(L"sub-key list with unknown signature", list);
  }
  return true;
}

// Gives the sub-keys' cell offsets in list order. The nodes themselves are not looked at, so a bad
// offset surfaces only when ReadKey is called on it. Ignore the cells after a failure, as some may
// already have been added.
bool HiveReader::SubKeyCells(const HiveKey& key, std::vector<std::uint32_t>& cells) {
  cells.clear();
  if (key.subKeyCount == 0) return true;
  // Every key node takes at least 80 bytes of the bins.
  if (key.subKeyCount > fBinsSize / 80)
    return Fail(L"key \"" + key.name + L"\" counts more sub-keys than the hive can hold", key.cell);
  if (!AppendList(key.subKeyList, cells, false, key.subKeyCount)) return false;
  // AppendList stops a surplus, so what this catches is lists that hold fewer keys than announced.
  if (cells.size() != key.subKeyCount)
    return Fail(L"key \"" + key.name + L"\" counts " + std::to_wstring(key.subKeyCount) + L" sub-keys, its list holds " +
                    std::to_wstring(cells.size()),
                key.cell);
  return true;
}

bool HiveReader::ValueCells(const HiveKey& key, std::vector<std::uint32_t>& cells) {
  cells.clear();
  if (key.valueCount == 0) return true;
  const std::uint8_t* p;
  std::uint32_t size;
  if (!Cell(key.valueList, p, size, L"value list")) return false;
  // The list is bare offsets with no signature or count of its own, so the key's count is held
  // against the payload before memory is reserved. A payload of 124 bytes allows 31 values; spare
  // room is accepted because cells are rounded up to 8 bytes.
  if (key.valueCount > size / 4) return Fail(L"value list runs past its cell", key.valueList);
  cells.reserve(key.valueCount);
  for (std::uint32_t i = 0; i < key.valueCount; ++i) cells.push_back(Le32(p + 4 * i));
  return true;
}

// The data is lent, not copied: it points into the file or, for segmented data, into fBigData. Use
// or copy it before the next ReadValue or Open. Without withData the name, type and size are still
// filled, but data stays null unless it is inline.
bool HiveReader::ReadValue(std::uint32_t cell, HiveValue& value, bool withData) {
  const std::uint8_t* p;
  std::uint32_t size;
  if (!Cell(cell, p, size, L"value")) return false;
  if (size < 20 || !Signature(p, "vk")) return Fail(L"value without \"vk\" signature", cell);
  const std::uint16_t nameLength = Le16(p + 2);
  const std::uint32_t rawSize = Le32(p + 4);
  const std::uint32_t dataCell = Le32(p + 8);
  value.cell = cell;
  value.type = Le32(p + 12);
  value.flags = Le16(p + 16);
  if (nameLength > size - 20) return Fail(L"value name runs past its cell", cell);
  value.name = DecodeHiveName(p + 20, nameLength, value.flags & kValueCompName);
  value.data = nullptr;
  // The top bit is a flag, not part of the length: 0x80000004 means 4 bytes stored inline.
  value.size = rawSize & ~kDataInline;
  if (rawSize & kDataInline) {
    // Up to four bytes live in the data offset field itself.
    if (value.size > 4) return Fail(L"inline value data longer than 4 bytes", cell);
    value.data = p + 8;
    return true;
  }
  // An empty value ends here with null data, and its data offset is not followed or checked.
  if (value.size == 0 || !withData) return true;
  if (fHeader.minor >= 4 && value.size > kBigDataSegment) {
    const std::uint8_t* db;
    std::uint32_t dbSize;
    if (!Cell(dataCell, db, dbSize, L"big data")) return false;
    if (dbSize >= 8 && Signature(db, "db")) {
      const std::uint32_t segments = Le16(db + 2);
      // No value holds more than the bins do, nor more than its segments can carry.
      if (value.size > fBinsSize || value.size > std::uint64_t(segments) * kBigDataSegment)
        return Fail(L"big data longer than its segments", dataCell);
      const std::uint8_t* list;
      std::uint32_t listSize;
      if (!Cell(Le32(db + 4), list, listSize, L"big data segment list")) return false;
      if (segments > listSize / 4) return Fail(L"big data segment list runs past its cell", dataCell);
      // The buffer is reused, so reading one segmented value overwrites the bytes lent for the one
      // before.
      fBigData.clear();
      fBigData.reserve(value.size);
      for (std::uint32_t i = 0; i < segments && fBigData.size() < value.size; ++i) {
        const std::uint8_t* seg;
        std::uint32_t segSize;
        if (!Cell(Le32(list + 4 * i), seg, segSize, L"big data segment")) return false;
        // Each segment but the last gives a full 16344 bytes: a value of 40000 takes 16344, 16344
        // and 7312. The cell may be larger than its share, and only the share is copied.
        const std::uint32_t want = std::min<std::uint32_t>(value.size - std::uint32_t(fBigData.size()), kBigDataSegment);
        if (segSize < want) return Fail(L"big data segment shorter than its share", Le32(list + 4 * i));
        fBigData.insert(fBigData.end(), seg, seg + want);
      }
      if (fBigData.size() != value.size) return Fail(L"big data segments hold less than the value's size", dataCell);
      value.data = fBigData.data();
      return true;
    }
    // Older writers keep large data in one cell even in newer hives.
  }
  const std::uint8_t* d;
  std::uint32_t dSize;
  if (!Cell(dataCell, d, dSize, L"value data")) return false;
  // A longer cell is normal because of rounding, so only a shorter one is refused.
  if (dSize < value.size) return Fail(L"value data runs past its cell", dataCell);
  value.data = d;
  return true;
}

// Copies the descriptor, so unlike value data it outlives the reader. Its bytes are not
// interpreted, and on failure the caller's vector is left as it was.
bool HiveReader::ReadSecurity(std::uint32_t cell, std::vector<std::uint8_t>& descriptor) {
  const std::uint8_t* p;
  std::uint32_t size;
  if (!Cell(cell, p, size, L"security")) return false;
  if (size < 20 || !Signature(p, "sk")) return Fail(L"security cell without \"sk\" signature", cell);
  const std::uint32_t length = Le32(p + 16);
  if (length > size - 20) return Fail(L"security descriptor runs past its cell", cell);
  descriptor.assign(p + 20, p + 20 + length);
  return true;
}

bool HiveReader::ReadClass(const HiveKey& key, std::wstring& className) {
  className.clear();
  // Having no class is not an error: the name comes back empty.
  if (key.classLength == 0 || key.classCell == kNoCell) return true;
  const std::uint8_t* p;
  std::uint32_t size;
  if (!Cell(key.classCell, p, size, L"class name")) return false;
  if (key.classLength > size) return Fail(L"class name runs past its cell", key.classCell);
  // The length is in bytes and the text is read as UTF-16 even when the key's own name is
  // compressed.
  className = FromUtf16Le(p, key.classLength);
  return true;
}

}  // namespace hw::hive
