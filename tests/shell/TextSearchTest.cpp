#include <gtest/gtest.h>

#include <string>

#include "shell/Text.h"

namespace hw {
namespace {

// The case-insensitive search, against a plain search of both texts
// upper-cased, for each kind of first character the search treats apart.
TEST(TextSearch, CaseInsensitiveFindAgreesWithSearchingUpperCasedTexts) {
  struct Case {
    const wchar_t* text;
    const wchar_t* part;
    std::size_t from;
  } cases[] = {
      {L"C:\\Windows\\RunDLL32.EXE shell32.dll", L"rundll32.exe", 0},   // letter, mixed case
      {L"rundll32.exe", L"RUNDLL32.EXE", 0},                              // the whole text
      {L"C:\\a\\Device\\b", L"\\device\\", 0},                            // caseless first character
      {L"x.dl x.DLL ", L".dll ", 0},                                      // a near miss before the match
      {L"a.exe b.exe", L".EXE", 2},                                       // from past the first match
      {L"a.exe", L".exe", 2},                                             // from past the only match
      {L"abc", L"abcd", 0},                                               // part longer than the text
      {L"abc", L"c", 3},                                                  // from at the end
      {L"ab", L"", 2},                                                    // empty part at the end
      {L"ab", L"", 3},                                                    // empty part past the end
      {L"\u00E9t\u00E9.dll", L"\u00C9T\u00C9", 0},                        // Latin-1 letters
      {L"\u043F\u0430\u043F\u043A\u0430", L"\u041F\u041A", 0},            // Cyrillic, folded both ways
      {L"\u00FF", L"\u0178", 0},                                          // y with diaeresis folds out of Latin-1
      {L"\u017Fvchost", L"svchost", 0},                                   // long s is no s
      {L"\u0131ni", L"INI", 0},                                           // dotless i is no i
      {L"\uFF41\uFF42", L"\uFF21\uFF22", 0},                              // full-width letters
      {L"x_y_Z", L"_z", 0},                                               // caseless first, letter after
  };
  for (const Case& c : cases) {
    const std::wstring text = ToUpper(c.text), part = ToUpper(c.part);
    std::size_t expected = text.find(part, c.from);
    // An empty part is found at `from` while that lies within the text.
    if (part.empty()) expected = c.from <= text.size() ? c.from : std::wstring::npos;
    EXPECT_EQ(IFind(c.text, c.part, c.from), expected) << c.text << L" / " << c.part << L" from " << c.from;
    EXPECT_EQ(IContains(c.text, c.part), IFind(c.text, c.part) != std::wstring::npos) << c.text;
  }
}

}  // namespace
}  // namespace hw
