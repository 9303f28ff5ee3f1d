#pragma once
// Perl-style regular expressions, case-insensitive, with lazy quantifiers
// (the expression library's "i" on, "g" off). A pattern is compiled once and
// kept; an invalid pattern never matches.
#include <memory>
#include <string>
#include <string_view>

namespace hw {

class TRegex {
 public:
  explicit TRegex(std::wstring_view pattern);
  ~TRegex();
  TRegex(TRegex&&) noexcept;
  TRegex& operator=(TRegex&&) noexcept;
  bool Valid() const;
  bool Matches(std::wstring_view text) const;
  // The first capture group of the first match; false when there is none.
  bool FirstGroup(std::wstring_view text, std::wstring& group) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> fImpl;
};

// Compiled once per distinct pattern (process-wide cache).
bool RegexMatches(std::wstring_view pattern, std::wstring_view text);
std::wstring RegexFirstGroup(std::wstring_view pattern, std::wstring_view text);

}  // namespace hw
