// The program's version as its resource gives it, and the texts made from it.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/ProgramVersion.h"

namespace hw {
namespace {

// Minor and release are joined without a dot or padding: 3 and 3 give "33", 10 and 15 give "1015".
// The short text therefore cannot be split back into its parts; the full one can.
TEST(VersionTexts, MinorAndBuildRunTogether) {
  struct Case {
    TFixedFileVersion v;
    const wchar_t *text, *full;
  } cases[] = {
      {{11, 3, 3, 735}, L"11.33.735", L"11.3.3.735"},
      {{11, 0, 0, 0}, L"11.00.0", L"11.0.0.0"},
      {{2, 10, 15, 65535}, L"2.1015.65535", L"2.10.15.65535"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionText(c.v), c.text);
    EXPECT_EQ(FullVersionText(c.v), c.full);
  }
}

class ProgramVersionTest : public ShellTest {};

TEST_F(ProgramVersionTest, ComesFromTheProgramFilesOwnResource) {
  fake->AddFile(fake->programFile);
  EXPECT_EQ(ProgramVersion(), TFixedFileVersion{}) << "no version resource: zeros";
  fake->SetFileVersion(fake->programFile, {11, 3, 3, 735});
  EXPECT_EQ(ProgramVersion(), (TFixedFileVersion{11, 3, 3, 735}));
  // Without a program path there is no file to ask, and the result is zeros again, not the version
  // read before.
  fake->programFile.clear();
  EXPECT_EQ(ProgramVersion(), TFixedFileVersion{});
}

}  // namespace
}  // namespace hw
