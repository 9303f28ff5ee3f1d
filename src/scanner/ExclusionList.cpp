#include "scanner/ExclusionList.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#include "shell/FileSystemPort.h"
#include "shell/Text.h"

namespace hw {

TExclusionList::Compiled TExclusionList::Compile(std::wstring_view pattern) {
  Compiled c;
  c.pattern = ToUpper(pattern);
  if (c.pattern.empty() || c.pattern.front() != L'*') c.pattern.insert(c.pattern.begin(), L'*');
  if (c.pattern.back() != L'*') c.pattern.push_back(L'*');
  std::size_t start = 0;
  for (std::size_t i = 0; i <= c.pattern.size(); ++i) {
    if (i == c.pattern.size() || c.pattern[i] == L'*' || c.pattern[i] == L'?') {
      if (i > start) c.runs.push_back(c.pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  return c;
}

namespace {
// Where a character beyond ASCII stands, or would stand, in the sorted class table.
template <class Table>
auto WideSlot(Table& table, wchar_t c) {
  return std::lower_bound(table.begin(), table.end(), c, [](const auto& e, wchar_t x) { return e.first < x; });
}
}  // namespace

inline std::uint32_t TExclusionList::ClassOf(wchar_t folded) const {
  const auto u = static_cast<std::uint32_t>(folded);
  if (u < 128) return fAsciiClass[u];
  const auto it = WideSlot(fWideClass, folded);
  return it != fWideClass.end() && it->first == folded ? it->second : 0;
}

void TExclusionList::Rebuild() {
  // Character classes: one for each character some run holds.
  std::fill(std::begin(fAsciiClass), std::end(fAsciiClass), std::uint16_t{0});
  fWideClass.clear();
  fAlways.clear();
  fRunPattern.clear();
  fRunStart.assign(1, 0);
  fClasses = 1;
  for (std::size_t i = 0; i < fCompiled.size(); ++i) {
    if (fCompiled[i].runs.empty()) fAlways.push_back(static_cast<std::uint32_t>(i));
    for (const std::wstring& run : fCompiled[i].runs) {
      fRunPattern.push_back(static_cast<std::uint32_t>(i));
      for (wchar_t ch : run) {
        const auto u = static_cast<std::uint32_t>(ch);
        if (u < 128) {
          if (fAsciiClass[u] == 0) fAsciiClass[u] = static_cast<std::uint16_t>(fClasses++);
          continue;
        }
        const auto at = WideSlot(fWideClass, ch);
        if (at == fWideClass.end() || at->first != ch) fWideClass.insert(at, {ch, fClasses++});
      }
    }
    fRunStart.push_back(static_cast<std::uint32_t>(fRunPattern.size()));
  }
  // Runs are upper-case: a lower-case ASCII letter of a path is in its
  // capital's class, so the path need not be folded to be searched.
  for (std::uint32_t u = 'a'; u <= 'z'; ++u) fAsciiClass[u] = fAsciiClass[u - 32];
  // The runs' tree by state number: state 0 is the root, a missing edge is kNone.
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::vector<std::uint32_t> next(fClasses, kNone);
  std::vector<std::vector<std::uint32_t>> found(1);
  std::uint32_t runId = 0;
  for (const Compiled& c : fCompiled) {
    for (const std::wstring& run : c.runs) {
      std::uint32_t state = 0;
      for (wchar_t ch : run) {
        const std::size_t at = state * fClasses + ClassOf(ch);
        if (next[at] == kNone) {
          next[at] = static_cast<std::uint32_t>(found.size());
          found.emplace_back();
          next.resize(next.size() + fClasses, kNone);
        }
        state = next[at];
      }
      found[state].push_back(runId++);
    }
  }
  // Breadth first, every missing edge becomes the one its longest proper
  // suffix state takes, and a state also reports what that suffix reports.
  std::vector<std::uint32_t> fail(found.size(), 0), queue;
  for (std::uint32_t c = 0; c < fClasses; ++c) {
    if (next[c] == kNone)
      next[c] = 0;
    else
      queue.push_back(next[c]);
  }
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::uint32_t u = queue[q];
    const std::vector<std::uint32_t>& inherited = found[fail[u]];
    found[u].insert(found[u].end(), inherited.begin(), inherited.end());
    for (std::uint32_t c = 0; c < fClasses; ++c) {
      std::uint32_t& edge = next[u * fClasses + c];
      const std::uint32_t viaSuffix = next[fail[u] * fClasses + c];
      if (edge == kNone) {
        edge = viaSuffix;
      } else {
        fail[edge] = viaSuffix;
        queue.push_back(edge);
      }
    }
  }
  // Edges hold their target's row offset, flagged when it reports a run.
  fNext.resize(next.size());
  for (std::size_t e = 0; e < next.size(); ++e)
    fNext[e] = next[e] * fClasses | (found[next[e]].empty() ? 0 : kReports);
  fFoundStart.assign(1, 0);
  fFound.clear();
  for (const auto& f : found) {
    fFound.insert(fFound.end(), f.begin(), f.end());
    fFoundStart.push_back(static_cast<std::uint32_t>(fFound.size()));
  }
}

void TExclusionList::Assign(const std::vector<std::wstring>& patterns) {
  // AddAll makes the automaton once for the new list.
  fPatterns.clear();
  fCompiled.clear();
  AddAll(patterns);
}

void TExclusionList::Add(std::wstring_view pattern) {
  fPatterns.emplace_back(pattern);
  fCompiled.push_back(Compile(pattern));
  Rebuild();
}

void TExclusionList::AddAll(const std::vector<std::wstring>& patterns) {
  for (const auto& p : patterns) {
    fPatterns.push_back(p);
    fCompiled.push_back(Compile(p));
  }
  Rebuild();
}

void TExclusionList::RemoveFirstOfEach(const std::vector<std::wstring>& patterns) {
  bool erased = false;
  for (const auto& p : patterns) {
    const auto at = std::find(fPatterns.begin(), fPatterns.end(), p);
    if (at == fPatterns.end()) continue;
    fCompiled.erase(fCompiled.begin() + (at - fPatterns.begin()));
    fPatterns.erase(at);
    erased = true;
  }
  if (erased) Rebuild();
}

void TExclusionList::Clear() {
  fPatterns.clear();
  fCompiled.clear();
  Rebuild();
}

bool TExclusionList::Matches(std::wstring_view fullPath) const {
  if (fCompiled.empty()) return false;
  // Found runs, then the patterns they belong to (one bit each).
  const std::size_t runWords = (fRunPattern.size() + 63) / 64, patternWords = (fCompiled.size() + 63) / 64;
  std::uint64_t bitsOnStack[32];
  std::vector<std::uint64_t> bitsOnHeap;
  std::uint64_t* runBits = bitsOnStack;
  if (runWords + patternWords > std::size(bitsOnStack)) {
    bitsOnHeap.resize(runWords + patternWords);
    runBits = bitsOnHeap.data();
  } else {
    std::fill_n(runBits, runWords + patternWords, std::uint64_t{0});   // only the words in use
  }
  std::uint64_t* patternBits = runBits + runWords;
  bool any = false;
  std::uint32_t row = 0;
  for (const wchar_t c : fullPath) {
    const auto u = static_cast<std::uint32_t>(c);
    const std::uint32_t edge = fNext[row + (u < 128 ? fAsciiClass[u] : ClassOf(FoldUpper(c)))];
    row = edge & ~kReports;
    if (!(edge & kReports)) continue;
    const std::uint32_t state = row / fClasses;
    for (std::uint32_t k = fFoundStart[state]; k < fFoundStart[state + 1]; ++k) {
      const std::uint32_t run = fFound[k], pattern = fRunPattern[run];
      runBits[run >> 6] |= std::uint64_t{1} << (run & 63);
      patternBits[pattern >> 6] |= std::uint64_t{1} << (pattern & 63);
    }
    any = true;
  }
  if (!any && fAlways.empty()) return false;
  // The wildcards are matched on the folded path, made on the first
  // pattern left to match (on the stack when it fits, as nearly every
  // registry path does).
  wchar_t onStack[512];
  std::wstring onHeap;
  std::wstring_view upper;
  auto wildcardsMatch = [&](std::uint32_t pattern) {
    if (upper.data() == nullptr) {
      wchar_t* folded = onStack;
      if (fullPath.size() > std::size(onStack)) {
        onHeap.resize(fullPath.size());
        folded = onHeap.data();
      }
      for (std::size_t i = 0; i < fullPath.size(); ++i) folded[i] = FoldUpper(fullPath[i]);
      upper = std::wstring_view(folded, fullPath.size());
    }
    return WildcardMatchName(fCompiled[pattern].pattern, upper);
  };
  for (const std::uint32_t i : fAlways)
    if (wildcardsMatch(i)) return true;
  // A pattern can match only where every one of its runs occurs.
  for (std::size_t w = 0; w < patternWords; ++w) {
    for (std::uint64_t bits = patternBits[w]; bits; bits &= bits - 1) {
      const auto i = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      bool all = true;
      for (std::uint32_t run = fRunStart[i]; all && run < fRunStart[i + 1]; ++run)
        all = (runBits[run >> 6] >> (run & 63)) & 1;
      if (all && wildcardsMatch(i)) return true;
    }
  }
  return false;
}

}  // namespace hw
