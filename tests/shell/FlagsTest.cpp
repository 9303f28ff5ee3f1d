/*
 * Checks how the process-wide system facts are worked out from a fake system. ComputeFlags() is
 * tested as a plain function of its input, while PrepareProgramValues() fills the shared flags,
 * folders and environment that the rest of the program reads through Flags(), Folders() and
 * StartupEnvironment().
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"

namespace hw {
namespace {

using Flags64 = ShellTest;

TEST_F(Flags64, BitnessAndRedirectionFromProcessAndArchitecture) {
  struct Case {
    const char* name;
    bool process64, hasWow64Entry, wow64;
    std::uint16_t arch;
    // Redirection needs a 32-bit process under WOW64 on x64 or Itanium; on ARM64 it stays off
    // although Windows is 64-bit. In the last row the WOW64 answer is ignored because the function
    // that would give it does not exist.
    bool isWin64, redirection;
  } cases[] = {
      {"64-bit build on x64", true, true, false, kArchAmd64, true, false},
      {"64-bit build on ARM64", true, true, false, kArchArm64, true, false},
      {"32-bit build under WOW64 on x64", false, true, true, kArchAmd64, true, true},
      {"32-bit build under WOW64 on Itanium", false, true, true, kArchItanium, true, true},
      {"32-bit build under WOW64 on ARM64", false, true, true, kArchArm64, true, false},
      {"32-bit build on 32-bit Windows", false, true, false, kArchIntel, false, false},
      {"32-bit build, no IsWow64Process", false, false, true, kArchAmd64, false, false},
  };
  for (const auto& c : cases) {
    fake->is64BitProcess = c.process64;
    fake->hasWow64Entry = c.hasWow64Entry;
    fake->wow64 = c.wow64;
    fake->nativeArch = c.arch;
    const SystemFlags f = ComputeFlags(*fake);
    EXPECT_EQ(f.isWin64, c.isWin64) << c.name;
    EXPECT_EQ(f.fileRedirection, c.redirection) << c.name;
  }
}

TEST_F(Flags64, PrepareProgramValuesFillsFlagsFoldersAndEnvironment) {
  fake->admin = false;
  fake->version = OsVersion{true, 6, 1, 7601};
  // One path comes with a closing backslash and the others without, yet the results must end in
  // exactly one.
  fake->specialFolders = {{0x26, L"C:\\Program Files"}, {0x2B, L"C:\\Program Files\\Common Files"},
                          {0x28, L"C:\\Users\\User\\"}, {0x1A, L"C:\\Users\\User\\AppData\\Roaming"},
                          {0x2E, L"C:\\Users\\Public\\Documents"}};
  PrepareProgramValues();
  EXPECT_FALSE(Flags().isAdmin);
  EXPECT_EQ(Flags().major, 6u);
  EXPECT_EQ(Flags().minor, 1u);
  EXPECT_EQ(Flags().build, 7601u);
  EXPECT_EQ(Folders().programFiles, L"C:\\Program Files\\");
  EXPECT_EQ(Folders().commonFiles, L"C:\\Program Files\\Common Files\\");
  EXPECT_EQ(Folders().programFiles64, L"C:\\Program Files\\");
  EXPECT_EQ(Folders().commonFiles64, L"C:\\Program Files\\Common Files\\");
  EXPECT_EQ(Folders().userProfile, L"C:\\Users\\User\\");   // no second backslash
  EXPECT_EQ(Folders().commonDocuments, L"C:\\Users\\Public\\Documents\\");
  EXPECT_FALSE(StartupEnvironment().empty());

  // 32-bit Windows has no 64-bit forms even when the variables exist.
  fake->is64BitProcess = false;
  fake->wow64 = false;
  fake->nativeArch = kArchIntel;
  // The first call left 64-bit folders behind, so this one has to clear them and not just skip
  // them.
  PrepareProgramValues();
  EXPECT_FALSE(Flags().isWin64);
  EXPECT_EQ(Folders().programFiles64, L"");
  EXPECT_EQ(Folders().commonFiles64, L"");
}

}  // namespace
}  // namespace hw
