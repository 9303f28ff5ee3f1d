/*
 * Decides whether a registry path matches one of a list of wildcard patterns. Adding a pattern
 * stores its text and a compiled form at the same index of two vectors, so each change must touch
 * both. Matching folds the path once, then puts each compiled pattern through ever dearer tests:
 * hashed character pairs, the longest literal, the full wildcard match. The first two can only
 * rule a pattern out.
 */
#include "scanner/ExclusionList.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {

namespace {
// Pair hashes index a 4096-bit set.
inline std::uint16_t PairHash(wchar_t a, wchar_t b) {
  // Two different pairs may share a hash. That only lets a pattern through to the later tests,
  // never hides a match.
  return static_cast<std::uint16_t>(((static_cast<std::uint32_t>(a) * 0x9E37u) ^ static_cast<std::uint32_t>(b)) &
                                    4095u);
}
}  // namespace

TExclusionList::Compiled TExclusionList::Compile(std::wstring_view pattern) {
  Compiled c;
  c.pattern = ToUpper(pattern);
  // An empty pattern becomes a single "*", which also satisfies the next line and makes back()
  // valid there.
  if (c.pattern.empty() || c.pattern.front() != L'*') c.pattern.insert(c.pattern.begin(), L'*');
  if (c.pattern.back() != L'*') c.pattern.push_back(L'*');
  std::size_t start = 0;
  // "run?zipx" is now "*RUN?ZIPX*": RUN is kept first, then replaced by the longer ZIPX. On a tie
  // the earlier run stays.
  for (std::size_t i = 0; i <= c.pattern.size(); ++i) {
    if (i == c.pattern.size() || c.pattern[i] == L'*' || c.pattern[i] == L'?') {
      if (i - start > c.literal.size()) c.literal = c.pattern.substr(start, i - start);
      start = i + 1;
    }
  }
  // Pairs of characters that most registry paths hold ("HKEY_", "SOFTWARE",
  // "CLASSES" ...) prove little: the others are tested first.
  constexpr std::wstring_view kCommon = L"\\ESOTARNICLWMFHKYDUV_";
  std::vector<std::pair<int, std::uint16_t>> ranked;
  for (std::size_t i = 1; i < c.literal.size(); ++i) {
    const int common = (kCommon.find(c.literal[i - 1]) != std::wstring_view::npos) +
                       (kCommon.find(c.literal[i]) != std::wstring_view::npos);
    ranked.emplace_back(common, PairHash(c.literal[i - 1], c.literal[i]));
  }
  // For ZIPX the order becomes PX (0 common characters), then ZI and IP (1 each, in text order).
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& r : ranked) c.pairs.push_back(r.second);
  return c;
}

void TExclusionList::Assign(const std::vector<std::wstring>& patterns) {
  Clear();
  AddAll(patterns);
}

void TExclusionList::Add(std::wstring_view pattern) {
  fPatterns.emplace_back(pattern);
  fCompiled.push_back(Compile(pattern));
}

void TExclusionList::AddAll(const std::vector<std::wstring>& patterns) {
  for (const auto& p : patterns) Add(p);
}

// Compares case-sensitively, unlike Matches; later duplicates stay in force.
void TExclusionList::RemoveFirst(std::wstring_view pattern) {
  for (std::size_t i = 0; i < fPatterns.size(); ++i) {
    if (fPatterns[i] == pattern) {
      fPatterns.erase(fPatterns.begin() + static_cast<std::ptrdiff_t>(i));
      fCompiled.erase(fCompiled.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void TExclusionList::Clear() {
  fPatterns.clear();
  fCompiled.clear();
}

bool TExclusionList::Matches(std::wstring_view fullPath) const {
  if (fCompiled.empty()) return false;
  // Called for every key a walk enters: every pattern is first tested
  // against the path's character pairs. The path is folded on the stack
  // when it fits, as nearly every registry path does.
  wchar_t onStack[512];
  std::wstring onHeap;
  wchar_t* folded = onStack;
  if (fullPath.size() > std::size(onStack)) {
    onHeap.resize(fullPath.size());
    folded = onHeap.data();
  }
  // 64 words of 64 bits hold the 4096 hashes: hash 130 is word 2, bit 2.
  std::uint64_t seen[64] = {};
  for (std::size_t i = 0; i < fullPath.size(); ++i) {
    folded[i] = FoldUpper(fullPath[i]);
    if (i) {
      const std::uint16_t h = PairHash(folded[i - 1], folded[i]);
      seen[h >> 6] |= std::uint64_t{1} << (h & 63);
    }
  }
  const std::wstring_view upper(folded, fullPath.size());
  for (const Compiled& c : fCompiled) {
    bool possible = true;
    // A literal shorter than two characters has no pairs, so its pattern goes straight on.
    for (const std::uint16_t h : c.pairs)
      if (!(seen[h >> 6] & (std::uint64_t{1} << (h & 63)))) {
        possible = false;
        break;
      }
    if (!possible) continue;
    // The longest literal must occur somewhere.
    if (!c.literal.empty() && upper.find(c.literal) == std::wstring_view::npos) continue;
    if (WildcardMatchName(c.pattern, upper)) return true;
  }
  return false;
}

}  // namespace hw
