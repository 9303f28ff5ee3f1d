/*
 * Checks the regular expression engine through its two entry points, RegexMatches for a yes or no
 * and RegexFirstGroup for the text of group 1. Tables pair patterns with texts and expected
 * results. Further tests cover patterns that must be refused and texts long enough to expose
 * backtracking.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/Regex.h"

namespace hw {
namespace {

struct MatchCase {
  const wchar_t* pattern;
  const wchar_t* text;
  bool matches;
};

TEST(Regex, MatchesTable) {
  // Several rows come in pairs, one that matches and one that just fails, such as the id whose
  // last block has 11 characters instead of 12. In the class starting with "[\/" the backslash
  // only escapes the slash, so a path with backslashes does not match but one with a bar does.
  const MatchCase cases[] = {
      {L"abc", L"xxABCxx", true},                       // search anywhere, case ignored
      {L"^abc", L"xabc", false},
      {L"abc$", L"abcx", false},
      {L"^a.c$", L"a\nc", true},                        // "." takes line breaks too
      {L"^\\w:\\\\.*", L"c:\\windows", true},
      {L"^\\w:\\\\.*", L"\\\\server\\share", false},
      {L"{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}}", L"CLSID\\{00021401-0000-0000-C000-000000000046}\\x", true},
      {L"{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}}", L"{00021401-0000-0000-C000-00000000004}", false},
      {L"[\\/\\*\\?\"\"<>\\|\\^]", L"C:\\a|b", true},
      {L"[\\/\\*\\?\"\"<>\\|\\^]", L"C:\\a\\b.txt", false},
      {L"[A-Za-z]:\\\\[^/:\\*\\?<>\\|]", L"d:\\x", true},
      {L"[A-Za-z]:\\\\[^/:\\*\\?<>\\|]", L"d:\\*", false},
      {L".*@.*(\\.+)", L"user@example.com", true},
      {L".*@.*(\\.+)", L"user@localhost", false},
      {L"colou?r", L"COLOR", true},
      {L"(?:ab|cd)+e", L"xxcdabE", true},
      {L"a{2,3}", L"a", false},
      {L"a{2,}", L"xaax", true},
      {L"\\bword\\b", L"a word here", true},
      {L"\\bword\\b", L"swordfish", false},
      {L"\\d+\\s\\D", L"12 x", true},
      {L"[^\\d]", L"123", false},
      {L"\\x41\\x{42}", L"ab", true},
      {L"caf\\xe9", L"CAF\u00C9", true},                 // case folding beyond ASCII
      {L"\u0416", L"\u0436", true},                       // Cyrillic
      {L"a{", L"a{", true},                               // a lone brace is a literal
      {L"(a*)*b", L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},   // no runaway backtracking
  };
  for (const auto& c : cases)
    EXPECT_EQ(RegexMatches(c.pattern, c.text), c.matches) << "pattern " << testing::PrintToString(std::wstring(c.pattern))
                                                          << " text " << testing::PrintToString(std::wstring(c.text));
}

struct GroupCase {
  const wchar_t* pattern;
  const wchar_t* text;
  // An empty string stands for no match, no group and a group that took no part alike, so callers
  // cannot tell these apart.
  const wchar_t* group;
};

// Quantifiers are lazy (the library's "g" modifier off): they take as little
// as the rest of the pattern allows.
TEST(Regex, FirstGroupIsLazy) {
  // "(a+)" stops after one letter, but a following "b" forces it on to three. In the path row the
  // last class is optional, so the lazy "\w*" takes nothing and the result ends at the dot,
  // "C:\Tools\app.".
  const GroupCase cases[] = {
      {L"(a+)", L"aaa", L"a"},
      {L"(a+)b", L"aaab", L"aaa"},
      {L"<(.*)>", L"<x><y>", L"x"},
      {L"<(.*?)>", L"<x><y>", L"x"},
      {L"(\\d{2,4})", L"123456", L"12"},
      {L"([A-Za-z]:\\\\[^/:\\*\\?<>\\|]+\\.\\w*)[ |\\/\\,\\;\\\\]?", L"\"C:\\Tools\\app.exe\" -x", L"C:\\Tools\\app."},
      {L"([A-Za-z]:\\\\[^/:\\*\\?<>\\|]+\\.\\w{3})$", L"run C:\\a b\\c.dll", L"C:\\a b\\c.dll"},
      {L"\\[([^,]+),([^,]+)\\]$", L"[6.1,10.0]", L"6.1"},
      {L"(x)|(y)", L"y", L""},                     // group 1 did not take part
      {L"abc", L"abc", L""},                       // no group at all
      {L"(b)", L"aaa", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RegexFirstGroup(c.pattern, c.text), c.group) << testing::PrintToString(std::wstring(c.pattern));
}

TEST(Regex, InvalidPatternsNeverMatch) {
  const wchar_t* bad[] = {L"(abc", L"abc)", L"[abc", L"*a", L"a**", L"a{3,2}", L"(?i)a", L"(?=a)", L"\\1",
                          L"a{1001}", L"\\", L"[z-a]", L"\\p{L}", L"a++"};
  for (const wchar_t* p : bad) {
    EXPECT_FALSE(TRegex(p).Valid()) << testing::PrintToString(std::wstring(p));
    // The pattern serves as its own text, so an engine that fell back to a literal search would
    // match here and fail the test.
    EXPECT_FALSE(RegexMatches(p, p));
    EXPECT_EQ(RegexFirstGroup(p, L"abc"), L"");
  }
}

TEST(Regex, LongTextsStayLinear) {
  const std::wstring text(200000, L'a');
  // The text can be split into ones and twos in exponentially many ways and holds no "c", so
  // trying them one by one would not finish.
  EXPECT_FALSE(RegexMatches(L"(a|aa)*c", text));
  EXPECT_TRUE(RegexMatches(L"a$", text));
}

}  // namespace
}  // namespace hw
