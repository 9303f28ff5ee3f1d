/*
 * Walks a hive depth first with an explicit stack of frames and checks its structure on the way.
 * enter() pushes a key, reads its sub-key list and values and reports the key and values to the
 * visitor; the main loop then takes the next child of the top frame, or leaves and pops it.
 * Sibling order is checked after the later sibling has been entered, so a visitor may already have
 * seen the key that makes the walk fail.
 */
#include "registry/hive/HiveWalk.h"

#include <vector>

#include "shell/Text.h"

namespace hw::hive {
namespace {

// Characters beyond the BMP sort as their UTF-16 high surrogate first.
std::uint32_t SortUnit(wchar_t c) {
  const std::uint32_t u = std::uint32_t(c);
  // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, so it sorts before U+E000 although its code
  // point is larger.
  if (u > 0xFFFF) return 0xD800 + ((u - 0x10000) >> 10);
  return std::uint32_t(FoldUpper(c));
}

struct Frame {
  HiveKey key;
  std::vector<std::uint32_t> children;
  std::size_t next = 0;
  std::wstring lastChild;   // name of the sub-key visited before, for the order check
};

}  // namespace

int CompareHiveNames(const std::wstring& a, const std::wstring& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t x = SortUnit(a[i]), y = SortUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
    // U+1F600 and U+1F601 share the unit 0xD83D, so the full code points decide; letters that
    // differ only in case go on as equal.
    if (a[i] != b[i] && (std::uint32_t(a[i]) > 0xFFFF || std::uint32_t(b[i]) > 0xFFFF)) {
      const std::uint32_t lx = std::uint32_t(a[i]), ly = std::uint32_t(b[i]);
      return lx < ly ? -1 : 1;
    }
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool WalkHive(HiveReader& reader, HiveVisitor* visitor, HiveWalkStats& stats, std::wstring& error) {
  stats = {};
  const std::uint32_t binsSize = reader.Header().binsSize;
  // One bit per 8-byte slot, as cells start on 8-byte boundaries: 4096 bytes of bins need 512
  // bits, or 8 words.
  std::vector<std::uint64_t> seen((binsSize / 8 + 63) / 64, 0);
  auto markSeen = [&](std::uint32_t cell) {
    std::uint64_t& word = seen[(cell / 8) / 64];
    const std::uint64_t bit = std::uint64_t(1) << ((cell / 8) % 64);
    if (word & bit) return false;
    word |= bit;
    return true;
  };
  auto fail = [&](const std::wstring& what) {
    error = what;
    return false;
  };
  const bool wantsData = visitor ? visitor->WantsData() : false;
  std::vector<Frame> stack;
  stack.reserve(64);
  std::vector<std::uint32_t> valueCells;
  HiveValue value;

  auto enter = [&](std::uint32_t cell, std::uint32_t parent) -> bool {
    if (stack.size() >= kMaxDepth) return fail(L"key tree deeper than 512 levels");
    stack.emplace_back();
    Frame& f = stack.back();
    if (!reader.ReadKey(cell, f.key)) return fail(reader.Error());
    // Marked only after ReadKey has accepted the cell, because an offset outside the bins would
    // index past the end of seen.
    if (!markSeen(cell)) return fail(L"key \"" + f.key.name + L"\" is reached twice (a loop or a shared key)");
    if (parent != kNoCell && f.key.parent != parent)
      return fail(L"key \"" + f.key.name + L"\" names another parent than the key that lists it");
    if (!reader.SubKeyCells(f.key, f.children)) return fail(reader.Error());
    ++stats.keys;
    const unsigned depth = unsigned(stack.size() - 1);
    if (visitor) visitor->EnterKey(f.key, depth);
    if (!reader.ValueCells(f.key, valueCells)) return fail(reader.Error());
    for (std::uint32_t vc : valueCells) {
      if (!reader.ReadValue(vc, value, wantsData)) return fail(reader.Error());
      ++stats.values;
      if (visitor) visitor->Value(stack.back().key, value);
    }
    return true;
  };

  if (!enter(reader.Header().rootCell, kNoCell)) return false;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.children.size()) {
      if (visitor) visitor->LeaveKey(top.key, unsigned(stack.size() - 1));
      stack.pop_back();
      continue;
    }
    // What is needed from top is copied before enter(), which pushes a frame and may move the
    // stack, leaving top dangling; parent is looked up again afterwards.
    const std::size_t index = top.next++;
    const std::uint32_t parentCell = top.key.cell;
    const std::uint32_t child = top.children[index];
    if (!enter(child, parentCell)) return false;
    // Sub-keys must ascend strictly, as Windows finds them by binary search.
    Frame& parent = stack[stack.size() - 2];
    const std::wstring& name = stack.back().key.name;
    // The first child has no predecessor; compared with the empty lastChild, an empty name would
    // look like a duplicate.
    if (index > 0) {
      const int order = CompareHiveNames(parent.lastChild, name);
      if (order == 0) return fail(L"key \"" + parent.key.name + L"\" lists the sub-key \"" + name + L"\" twice");
      if (order > 0)
        return fail(L"sub-keys of \"" + parent.key.name + L"\" are out of order at \"" + name + L"\"");
    }
    parent.lastChild = name;
  }
  return true;
}

}  // namespace hw::hive
