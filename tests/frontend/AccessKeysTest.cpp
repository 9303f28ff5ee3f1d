// Access keys given to captions from the language files.
#include <gtest/gtest.h>

#include "frontend/AccessKeys.h"
#include "shell/Text.h"

using namespace hw;

namespace {

// Marks one group of captions at a time and compares the texts whole, then strips the marks to
// show that no caption lost a character.
TEST(AccessKeys, OneLetterEachDifferentWithinTheGroup) {
  struct Case {
    const char* name;
    std::vector<std::wstring> in, want;
  };
  // In the third row Ab takes A, Ac falls back to c, and the last A has no free letter and stays
  // unmarked.
  const Case cases[] = {
      {"first letters", {L"Registry Cleaner", L"System Tuneup", L"Menu"}, {L"&Registry Cleaner", L"&System Tuneup", L"&Menu"}},
      {"a later word's first letter when the first is taken",
       {L"Registry Cleaner", L"Registry Defrag"}, {L"&Registry Cleaner", L"Registry &Defrag"}},
      {"any letter when every word start is taken", {L"Ab", L"Ac", L"A"}, {L"&Ab", L"A&c", L"A"}},
      {"a mark of the translator's is kept and reserved", {L"Save", L"&Start"}, {L"S&ave", L"&Start"}},
      {"a literal ampersand stays visible", {L"Tools & more"}, {L"&Tools && more"}},
      {"case does not make a second key", {L"apply", L"Again"}, {L"&apply", L"A&gain"}},
      {"empty caption", {L""}, {L""}},
  };
  for (const Case& c : cases) {
    const auto got = AddAccessKeys(c.in);
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(Narrow(got[i]), Narrow(c.want[i])) << c.name;
      // Stripping also turns && back into a single ampersand. Index 0 of an empty caption reads
      // the terminator, so that row needs no special case.
      EXPECT_EQ(WithoutAccessKey(got[i]), c.in[i][0] == L'&' ? WithoutAccessKey(c.in[i]) : c.in[i]) << c.name;
    }
  }
}

}  // namespace
