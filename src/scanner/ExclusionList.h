#pragma once
// Exclusion patterns of a scan. Each pattern is a case-insensitive
// "contains" test with wildcards inside: "*" is put at both ends, then "*"
// matches any run (also empty) and "?" exactly one character.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw {

class TExclusionList {
 public:
  void Assign(const std::vector<std::wstring>& patterns);
  void Add(std::wstring_view pattern);
  void AddAll(const std::vector<std::wstring>& patterns);
  // For each pattern, the first equal one in the list (by text, exact) goes;
  // the automaton is made once.
  void RemoveFirstOfEach(const std::vector<std::wstring>& patterns);
  void Clear();
  const std::vector<std::wstring>& Patterns() const { return fPatterns; }
  // Whether any pattern matches the full path (root name first).
  bool Matches(std::wstring_view fullPath) const;

 private:
  struct Compiled {
    std::wstring pattern;              // upper-cased, "*" at both ends
    std::vector<std::wstring> runs;    // its runs without wildcards: a path lacking one cannot match
  };
  static Compiled Compile(std::wstring_view pattern);
  // The runs' search automaton, made again whenever the patterns change.
  void Rebuild();
  std::uint32_t ClassOf(wchar_t folded) const;

  std::vector<std::wstring> fPatterns;
  std::vector<Compiled> fCompiled;
  // Called for every key a walk enters, so one pass over the path finds
  // every run it holds (a deterministic multi-string automaton): only the
  // patterns all of whose runs were found are matched with their wildcards.
  // Characters are mapped to classes, an ASCII letter's two cases to one:
  // class 0 is every character no run holds.
  static constexpr std::uint32_t kReports = 0x80000000u;   // on an edge: its target reports runs
  std::uint32_t fClasses = 1;
  std::uint16_t fAsciiClass[128] = {};
  std::vector<std::pair<wchar_t, std::uint32_t>> fWideClass;   // sorted by character
  std::vector<std::uint32_t> fNext;         // [row + class]: the target's row (state * fClasses) | kReports
  std::vector<std::uint32_t> fFoundStart;   // per state, into fFound; one more at the end
  std::vector<std::uint32_t> fFound;        // run ids that end in the state
  std::vector<std::uint32_t> fRunPattern;   // run id -> pattern index
  std::vector<std::uint32_t> fRunStart;     // pattern index -> its first run id; one more at the end
  std::vector<std::uint32_t> fAlways;       // patterns without a run
};

}  // namespace hw
