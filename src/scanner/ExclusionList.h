#pragma once
// Exclusion patterns of a scan. Each pattern is a case-insensitive
// "contains" test with wildcards inside: "*" is put at both ends, then "*"
// matches any run (also empty) and "?" exactly one character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class TExclusionList {
 public:
  void Assign(const std::vector<std::wstring>& patterns);
  void Add(std::wstring_view pattern);
  void AddAll(const std::vector<std::wstring>& patterns);
  void RemoveFirst(std::wstring_view pattern);   // by text, exact
  void Clear();
  const std::vector<std::wstring>& Patterns() const { return fPatterns; }
  // Whether any pattern matches the full path (root name first).
  bool Matches(std::wstring_view fullPath) const;

 private:
  struct Compiled {
    std::wstring pattern;   // upper-cased, "*" at both ends
    std::wstring literal;   // its longest run without wildcards, for a quick pre-test
    // The literal's adjacent character pairs, hashed: a path missing any of
    // them cannot contain the literal. Most paths fail the first one.
    std::vector<std::uint16_t> pairs;
  };
  static Compiled Compile(std::wstring_view pattern);

  std::vector<std::wstring> fPatterns;
  std::vector<Compiled> fCompiled;
};

}  // namespace hw
