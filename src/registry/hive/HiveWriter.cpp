/*
 * Serialises a key tree into one hive bin and puts the base block in front of it. WriteHive runs
 * three steps on a Builder: the shared security cell, then the keys from the root down, then
 * Finish, which pads the bin and fills in the headers. Cells are appended to fBins and refer to
 * each other by offset from the start of the bin. An Alloc may move that buffer, so offsets are
 * kept across calls, and a pointer from At is good only until the next Alloc.
 */
#include "registry/hive/HiveWriter.h"

#include <algorithm>
#include <cstring>

#include "registry/hive/HiveFormat.h"
#include "registry/hive/HiveWalk.h"
#include "shell/Codec.h"

namespace hw::hive {
namespace {

class Builder {
 public:
  Builder() {
    fBins.reserve(1 << 16);
    fBins.resize(kBinHeaderSize, 0);
  }

  // A new allocated cell with room for `size` bytes; returns its offset.
  std::uint32_t Alloc(std::size_t size) {
    // Adds the 4-byte size field and rounds up to 8: 20 bytes become (20 + 11) & ~7 = 24, stored
    // as -24, since a negative size marks a cell in use.
    const std::size_t length = (size + 4 + 7) & ~std::size_t(7);
    const std::uint32_t offset = std::uint32_t(fBins.size());
    fBins.resize(fBins.size() + length, 0);
    Put32(&fBins[offset], std::uint32_t(-std::int32_t(length)));
    return offset;
  }
  std::uint8_t* At(std::uint32_t cell) { return &fBins[cell + 4]; }

  std::uint32_t Security(std::uint32_t keys) {
    // A self-relative descriptor with a present but empty (null) DACL.
    static const std::uint8_t sd[20] = {1, 0, 0x04, 0x80};
    const std::uint32_t cell = Alloc(20 + sizeof sd);
    std::uint8_t* p = At(cell);
    p[0] = 's';
    p[1] = 'k';
    // Both list links point at the cell itself, as it is the only security cell in the ring.
    Put32(p + 4, cell);
    Put32(p + 8, cell);
    Put32(p + 12, keys);
    Put32(p + 16, sizeof sd);
    std::copy(std::begin(sd), std::end(sd), p + 20);
    return cell;
  }

  // An empty name counts as narrow. The same result must go to NameBytes and into the flag that
  // tells a reader how to decode the name.
  static bool Narrow(const std::wstring& s) {
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return std::uint32_t(c) <= 0xFF; });
  }
  static std::vector<std::uint8_t> NameBytes(const std::wstring& s, bool narrow) {
    if (!narrow) return ToUtf16Le(s);
    std::vector<std::uint8_t> b;
    for (wchar_t c : s) b.push_back(std::uint8_t(c));
    return b;
  }

  std::uint32_t Value(const TreeValue& v) {
    const bool narrow = Narrow(v.name);
    const auto name = NameBytes(v.name, narrow);
    const std::uint32_t cell = Alloc(20 + name.size());
    std::uint32_t size = std::uint32_t(v.data.size());
    std::uint32_t dataField = 0;
    if (size <= 4) {
      // Small data lives in the offset field.
      std::uint8_t inlineBytes[4] = {0, 0, 0, 0};
      std::copy(v.data.begin(), v.data.end(), inlineBytes);
      // Bytes 01 02 03 give dataField 0x00030201 and size 3 with the kDataInline bit; empty data
      // takes this path too and gets no cell of its own.
      dataField = Le32(inlineBytes);
      size |= kDataInline;
    } else {
      const std::uint32_t data = Alloc(v.data.size());
      std::copy(v.data.begin(), v.data.end(), At(data));
      dataField = data;
    }
    std::uint8_t* p = At(cell);
    p[0] = 'v';
    p[1] = 'k';
    Put16(p + 2, std::uint16_t(name.size()));
    Put32(p + 4, size);
    Put32(p + 8, dataField);
    Put32(p + 12, v.type);
    Put16(p + 16, narrow ? kValueCompName : 0);
    std::copy(name.begin(), name.end(), p + 20);
    return cell;
  }

  // The node's cell is allocated first, because the children need its offset as their parent, but
  // filled in last, when the offsets of its lists are known.
  std::uint32_t Key(const TreeKey& k, std::uint32_t parent, std::uint32_t security, bool root) {
    const bool narrow = Narrow(k.name);
    const auto name = NameBytes(k.name, narrow);
    const std::uint32_t cell = Alloc(76 + name.size());
    std::uint32_t valueList = kNoCell;
    std::uint32_t maxValueName = 0, maxValueData = 0, maxSubKeyName = 0;
    if (!k.values.empty()) {
      std::vector<std::uint32_t> cells;
      for (const TreeValue& v : k.values) {
        cells.push_back(Value(v));
        maxValueName = std::max<std::uint32_t>(maxValueName, std::uint32_t(v.name.size() * 2));
        maxValueData = std::max<std::uint32_t>(maxValueData, std::uint32_t(v.data.size()));
      }
      valueList = Alloc(4 * cells.size());
      for (std::size_t i = 0; i < cells.size(); ++i) Put32(At(valueList) + 4 * i, cells[i]);
    }
    // Windows keeps sub-keys in upper-case order and finds them by binary search.
    std::vector<const TreeKey*> children;
    for (const TreeKey& c : k.children) children.push_back(&c);
    // This is the comparison WalkHive checks siblings with, so the two must stay the same. Sorting
    // pointers leaves the caller's tree as it is.
    std::sort(children.begin(), children.end(),
              [](const TreeKey* a, const TreeKey* b) { return CompareHiveNames(a->name, b->name) < 0; });
    std::vector<std::uint32_t> childCells;
    for (const TreeKey* c : children) {
      childCells.push_back(Key(*c, cell, security, false));
      maxSubKeyName = std::max<std::uint32_t>(maxSubKeyName, std::uint32_t(c->name.size() * 2));
    }
    std::uint32_t subList = kNoCell;
    if (!children.empty()) {
      subList = Alloc(4 + 8 * children.size());
      std::uint8_t* l = At(subList);
      l[0] = 'l';
      l[1] = 'f';
      Put16(l + 2, std::uint16_t(children.size()));
      for (std::size_t i = 0; i < children.size(); ++i) {
        Put32(l + 4 + 8 * i, childCells[i]);
        // The hint holds the low bytes of up to four characters; a shorter name leaves the rest at
        // the zeros Alloc wrote.
        for (std::size_t j = 0; j < 4 && j < children[i]->name.size(); ++j)
          l[8 + 8 * i + j] = std::uint8_t(children[i]->name[j]);
      }
    }
    std::uint8_t* p = At(cell);
    p[0] = 'n';
    p[1] = 'k';
    Put16(p + 2, std::uint16_t((narrow ? kKeyCompName : 0) | (root ? (kKeyHiveEntry | kKeyNoDelete) : 0)));
    Put64(p + 4, k.lastWritten);
    Put32(p + 16, parent);
    Put32(p + 20, std::uint32_t(children.size()));
    Put32(p + 28, subList);
    // A TreeKey has no volatile sub-keys and no class name, so both offsets are kNoCell; fields
    // not set here stay zero.
    Put32(p + 32, kNoCell);
    Put32(p + 36, std::uint32_t(k.values.size()));
    Put32(p + 40, valueList);
    Put32(p + 44, security);
    Put32(p + 48, kNoCell);
    Put32(p + 52, maxSubKeyName);
    Put32(p + 60, maxValueName);
    Put32(p + 64, maxValueData);
    Put16(p + 72, std::uint16_t(name.size()));
    std::copy(name.begin(), name.end(), p + 76);
    return cell;
  }

  std::vector<std::uint8_t> Finish(std::uint32_t rootCell, std::uint64_t lastWritten) {
    // The bin ends on a 4096-byte boundary; the rest is one free cell.
    const std::size_t used = fBins.size();
    const std::size_t binSize = (used + kBinAlign - 1) / kBinAlign * kBinAlign;
    fBins.resize(binSize, 0);
    // With 5000 bytes used the bin grows to 8192, and a cell of 3192 bytes starts at 5000; its
    // positive size marks it free.
    if (binSize > used) Put32(&fBins[used], std::uint32_t(binSize - used));
    fBins[0] = 'h';
    fBins[1] = 'b';
    fBins[2] = 'i';
    fBins[3] = 'n';
    Put32(&fBins[4], 0);
    Put32(&fBins[8], std::uint32_t(binSize));
    Put64(&fBins[20], lastWritten);

    std::vector<std::uint8_t> file(kBaseBlockSize + fBins.size(), 0);
    std::memcpy(file.data() + kBaseBlockSize, fBins.data(), fBins.size());
    const char sig[4] = {'r', 'e', 'g', 'f'};
    std::copy(sig, sig + 4, file.begin());
    // Both sequence numbers are 1, so HiveHeader::Dirty() is false for the file.
    Put32(&file[4], 1);
    Put32(&file[8], 1);
    Put64(&file[12], lastWritten);
    Put32(&file[20], 1);
    Put32(&file[24], 3);
    Put32(&file[28], 0);
    Put32(&file[32], 1);
    Put32(&file[36], rootCell);
    Put32(&file[40], std::uint32_t(binSize));
    Put32(&file[44], 1);
    // Comes last, as the checksum covers the fields set above.
    Put32(&file[kChecksumOffset], BaseBlockChecksum(file.data()));
    return file;
  }

 private:
  std::vector<std::uint8_t> fBins;
};

// Includes the key itself; for the root this is the reference count of the shared security cell.
std::uint32_t CountKeys(const TreeKey& k) {
  std::uint32_t n = 1;
  for (const TreeKey& c : k.children) n += CountKeys(c);
  return n;
}

}  // namespace

std::vector<std::uint8_t> WriteHive(const TreeKey& root, std::uint64_t lastWritten) {
  Builder b;
  const std::uint32_t security = b.Security(CountKeys(root));
  // The root's parent field is 0; WalkHive does not compare that field for the root.
  const std::uint32_t rootCell = b.Key(root, 0, security, true);
  return b.Finish(rootCell, lastWritten);
}

}  // namespace hw::hive
