#pragma once
// The compiled form of a regular expression, shared by the compiler and the
// matcher of Regex.cpp. Not for use elsewhere: call TRegex.
//
// Supported syntax (Perl style, always case-insensitive):
//   literals; escapes \\ \. \t \n \r \f \v \e \0, \xHH, \x{H..}, any other
//   escaped punctuation as itself; . (any character, line breaks included);
//   classes [...] and [^...] with ranges and \w \W \d \D \s \S inside;
//   \w \W \d \D \s \S \b \B outside; anchors ^ (text start) and $ (text end);
//   groups (...) that capture and (?:...) that do not; alternation |;
//   quantifiers * + ? {n} {n,} {n,m}, optionally followed by ? (lazy).
// With lazy-by-default (the library's "g" modifier off) every quantifier
// is lazy, with or without the trailing ?.
// Not supported, so the pattern is invalid: back-references, look-around,
// inline modifiers (?i), possessive quantifiers, named groups, \p{..}.
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/Text.h"

namespace hw::regex_detail {

enum class Op : std::uint8_t { Char, Any, Class, Bol, Eol, WordBoundary, NotWordBoundary, Split, Jmp, Save, Match };

struct Inst {
  Op op = Op::Match;
  wchar_t ch = 0;            // Char: the lower-case form
  std::uint32_t arg = 0;     // Class: index; Split: preferred target; Jmp: target; Save: slot
  std::uint32_t arg2 = 0;    // Split: the other target
};

struct CharClass {
  std::vector<std::pair<wchar_t, wchar_t>> ranges;
  bool negated = false;
  std::uint64_t ascii[2] = {0, 0};   // the answer for characters below 128, filled by Seal
  void Seal();
  bool Contains(wchar_t c) const {
    const auto u = static_cast<std::uint32_t>(c);
    return u < 128 ? (ascii[u >> 6] >> (u & 63)) & 1 : ContainsSlow(c);
  }
  bool ContainsSlow(wchar_t c) const;
};

struct Program {
  std::vector<Inst> code;
  std::vector<CharClass> classes;
  std::uint32_t slotCount = 2;     // two per group, group 0 the whole match
  bool anchoredStart = false;      // begins with ^: only position 0 is tried
  wchar_t firstChar = 0;           // lower-case character every match starts with, or 0
  int firstClass = -1;             // class every match starts with, or -1
};

bool IsWordChar(wchar_t c);
// False for an invalid or unsupported pattern.
bool Compile(std::wstring_view pattern, bool lazyByDefault, Program& out);

}  // namespace hw::regex_detail
