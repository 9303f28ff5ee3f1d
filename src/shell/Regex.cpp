/*
 * Runs compiled patterns against text and keeps one compiled copy of each pattern for the free
 * functions. TRegex compiles in its constructor and remembers whether that worked; each query then
 * builds a short-lived Matcher over the compiled program. Search picks the start positions, and
 * Run follows the instructions from one of them, with a stack of choices still to try.
 * RegexMatches and RegexFirstGroup go through Cached, so a repeated pattern costs a look-up
 * instead of a compile.
 */
#include "shell/Regex.h"

#include <map>
#include <mutex>
#include <vector>

#include "shell/RegexProgram.h"

namespace hw {

// A backtracking matcher over a compiled program (RegexProgram.h). Each
// (instruction, position) pair is tried at most once per search: when it
// failed once it fails again whatever the captures, so a search costs at
// most instructions x (length + 1) steps and patterns such as (a*)*b cannot
// run away. The bit set is kept per thread to spare an allocation per call.
namespace {

using regex_detail::Inst;
using regex_detail::Op;
using regex_detail::Program;

// Above this many (instruction, position) pairs the bit set would be too big;
// the search then runs without it but with a step budget.
constexpr std::size_t kMaxVisitedBits = std::size_t{256} << 20;
// Counted over all start positions of one search; once it is spent, the search ends and reports no
// match.
constexpr std::size_t kStepBudget = 50'000'000;

// Serves one search: the step count and the budget flag are not reset. It refers to the program
// and the text without copying them, so both must outlive it, and the program must come from a
// successful Compile because Run reads instruction 0 at once.
class Matcher {
 public:
  Matcher(const Program& p, std::wstring_view text) : fP(p), fText(text) {}

  // Leftmost match with the preferred alternative; slots get the group bounds.
  bool Search(std::vector<std::ptrdiff_t>& slots) {
    const std::size_t n = fText.size();
    const std::size_t bits = fP.code.size() * (n + 1);
    fUseVisited = bits <= kMaxVisitedBits;
    if (fUseVisited) {
      fVisitedBits.assign((bits + 63) / 64, 0);
      fVisited = &fVisitedBits;
    }
    slots.assign(fP.slotCount, -1);
    // Position n is included, so a pattern that can match nothing also matches an empty text.
    const std::size_t lastStart = fP.anchoredStart ? 0 : n;
    for (std::size_t start = 0; start <= lastStart; ++start) {
      // Skip start positions where the first character cannot match.
      if (fP.firstChar || fP.firstClass >= 0) {
        // A required first character cannot be found at the end of the text.
        if (start >= n) break;
        if (fP.firstChar ? !SameFolded(fText[start], fP.firstChar)
                         : !fP.classes[static_cast<std::size_t>(fP.firstClass)].Contains(fText[start]))
          continue;
      }
      if (Run(start, slots)) return true;
      if (fBudgetSpent) return false;
    }
    return false;
  }

 private:
  struct Job {
    std::uint32_t pc;
    std::ptrdiff_t pos;      // -1: restore slot `pc` to `old`
    std::ptrdiff_t old;
  };

  static bool SameFolded(wchar_t c, wchar_t foldedLower) { return FoldLower(c) == foldedLower; }

  // Tells whether a pair is still worth trying. With 5 characters, pc 12 and position 3 give bit
  // 12 x 6 + 3 = 75, which is bit 11 of word 1. The bits are cleared once per search, not per
  // start, so failures carry over to later starts.
  bool Visit(std::uint32_t pc, std::size_t pos) {
    if (!fUseVisited) return ++fSteps <= kStepBudget || (fBudgetSpent = true, false);
    const std::size_t bit = pc * (fText.size() + 1) + pos;
    std::uint64_t& word = (*fVisited)[bit >> 6];
    const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
    // This also ends a loop whose body matched nothing, as the jump back arrives at the same pair.
    if (word & mask) return false;
    word |= mask;
    return true;
  }

  bool IsWordAt(std::size_t pos) const { return pos < fText.size() && regex_detail::IsWordChar(fText[pos]); }

  // Follows one path until an instruction fails, then resumes from the newest job on the stack.
  // When the stack runs empty all saves have been undone, so the next start finds the slots at -1
  // again.
  bool Run(std::size_t start, std::vector<std::ptrdiff_t>& slots) {
    fStack.clear();
    fStack.push_back({0, static_cast<std::ptrdiff_t>(start), 0});
    const std::size_t n = fText.size();
    while (!fStack.empty()) {
      Job job = fStack.back();
      fStack.pop_back();
      if (job.pos < 0) {
        slots[job.pc] = job.old;
        continue;
      }
      std::uint32_t pc = job.pc;
      std::size_t pos = static_cast<std::size_t>(job.pos);
      for (;;) {
        if (!Visit(pc, pos)) break;
        const Inst& in = fP.code[pc];
        bool ok = true;
        switch (in.op) {
          case Op::Char:
            ok = pos < n && SameFolded(fText[pos], in.ch);
            if (ok) { ++pos; ++pc; }
            break;
          case Op::Any:
            ok = pos < n;
            if (ok) { ++pos; ++pc; }
            break;
          case Op::Class:
            ok = pos < n && fP.classes[in.arg].Contains(fText[pos]);
            if (ok) { ++pos; ++pc; }
            break;
          case Op::Bol: ok = pos == 0; ++pc; break;
          case Op::Eol: ok = pos == n; ++pc; break;
          case Op::WordBoundary:
          case Op::NotWordBoundary: {
            // Both ends of the text count as non-word, so "abc" has an edge before the a and after
            // the c.
            const bool edge = (pos > 0 && IsWordAt(pos - 1)) != IsWordAt(pos);
            ok = edge == (in.op == Op::WordBoundary);
            ++pc;
            break;
          }
          case Op::Split:
            // The other target waits; last in, first out means the nearest choice is revised
            // first.
            fStack.push_back({in.arg2, static_cast<std::ptrdiff_t>(pos), 0});
            pc = in.arg;
            break;
          case Op::Jmp: pc = in.arg; break;
          case Op::Save:
            // The old bound lies above the earlier choices, so it is restored before one of them
            // resumes.
            fStack.push_back({in.arg, -1, slots[in.arg]});
            slots[in.arg] = static_cast<std::ptrdiff_t>(pos);
            ++pc;
            break;
          case Op::Match: return true;
        }
        if (!ok) break;
      }
      if (fBudgetSpent) return false;
    }
    return false;
  }

  const Program& fP;
  std::wstring_view fText;
  std::vector<Job> fStack;
  std::vector<std::uint64_t> fVisitedBits;
  std::vector<std::uint64_t>* fVisited = nullptr;
  bool fUseVisited = true;
  bool fBudgetSpent = false;
  std::size_t fSteps = 0;
};

}  // namespace

struct TRegex::Impl {
  Program program;
  bool valid = false;
};

TRegex::TRegex(std::wstring_view pattern) : fImpl(std::make_unique<Impl>()) {
  fImpl->valid = regex_detail::Compile(pattern, /*lazyByDefault=*/true, fImpl->program);
}
// Defined here because unique_ptr needs the complete Impl to delete it. A moved-from TRegex has no
// Impl, so it may only be assigned to or destroyed.
TRegex::~TRegex() = default;
TRegex::TRegex(TRegex&&) noexcept = default;
TRegex& TRegex::operator=(TRegex&&) noexcept = default;
bool TRegex::Valid() const { return fImpl->valid; }

bool TRegex::Matches(std::wstring_view text) const {
  if (!fImpl->valid) return false;
  std::vector<std::ptrdiff_t> slots;
  return Matcher(fImpl->program, text).Search(slots);
}

bool TRegex::FirstGroup(std::wstring_view text, std::wstring& group) const {
  group.clear();
  // Slots 0 and 1 bound the whole match, 2 and 3 the first group; fewer than four means no group.
  if (!fImpl->valid || fImpl->program.slotCount < 4) return false;
  std::vector<std::ptrdiff_t> slots;
  if (!Matcher(fImpl->program, text).Search(slots)) return false;
  // A group on a path not taken stays at -1: (a)|b on "b" matches but gives false here.
  if (slots[2] < 0 || slots[3] < slots[2]) return false;
  group.assign(text.substr(static_cast<std::size_t>(slots[2]), static_cast<std::size_t>(slots[3] - slots[2])));
  return true;
}

namespace {
// The reference stays good after the lock is released, because entries are never removed and each
// TRegex has its own allocation. Invalid patterns are kept too, so they are not compiled again.
const TRegex& Cached(std::wstring_view pattern) {
  static std::mutex lock;
  static std::map<std::wstring, std::unique_ptr<TRegex>, std::less<>> cache;
  std::lock_guard l(lock);
  auto it = cache.find(pattern);
  if (it == cache.end()) it = cache.emplace(std::wstring(pattern), std::make_unique<TRegex>(pattern)).first;
  return *it->second;
}
}  // namespace

bool RegexMatches(std::wstring_view pattern, std::wstring_view text) { return Cached(pattern).Matches(text); }

std::wstring RegexFirstGroup(std::wstring_view pattern, std::wstring_view text) {
  std::wstring g;
  Cached(pattern).FirstGroup(text, g);
  return g;
}

}  // namespace hw
