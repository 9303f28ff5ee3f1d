// The program's version as its resource gives it, the texts made from it,
// and the uninstall entry that carries it.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "common/RegFixture.h"
#include "registry/RegHelpers.h"
#include "shell/ProgramVersion.h"
#include "shell/UninstallInfo.h"

namespace hw {
namespace {

TEST(VersionTexts, MinorAndBuildRunTogether) {
  struct Case {
    TFixedFileVersion v;
    const wchar_t *text, *uninstall, *full;
  } cases[] = {
      {{11, 3, 3, 735}, L"11.33.735", L"11.33", L"11.3.3.735"},
      {{11, 0, 0, 0}, L"11.00.0", L"11.00", L"11.0.0.0"},
      {{2, 10, 15, 65535}, L"2.1015.65535", L"2.1015", L"2.10.15.65535"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionText(c.v), c.text);
    EXPECT_EQ(UninstallVersionText(c.v), c.uninstall);
    EXPECT_EQ(FullVersionText(c.v), c.full);
  }
}

class ProgramVersionTest : public ShellTest {};

TEST_F(ProgramVersionTest, ComesFromTheProgramFilesOwnResource) {
  fake->AddFile(fake->programFile);
  EXPECT_EQ(ProgramVersion(), TFixedFileVersion{}) << "no version resource: zeros";
  fake->SetFileVersion(fake->programFile, {11, 3, 3, 735});
  EXPECT_EQ(ProgramVersion(), (TFixedFileVersion{11, 3, 3, 735}));
  fake->programFile.clear();
  EXPECT_EQ(ProgramVersion(), TFixedFileVersion{});
}

// Both entries exist; only the one of this program's bitness changes.
constexpr wchar_t kEntries[] =
    L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1]\n"
    L"\"DisplayName\"=\"Hivewarden 11.22\"\n"
    L"\"DisplayVersion\"=\"11.22\"\n"
    L"\"Publisher\"=\"Brennic Ltd.\"\n"
    L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hivewarden_is1]\n"
    L"\"DisplayName\"=\"Hivewarden 11.22\"\n"
    L"\"DisplayVersion\"=\"11.22\"\n";

class UninstallInfoTest : public ShellTest {
 protected:
  std::wstring Read(const wchar_t* key, const wchar_t* name) {
    std::wstring text;
    RegReadValueText(HKEY_LOCAL_MACHINE_, key, name, true, text);
    return text;
  }
};

TEST_F(UninstallInfoTest, WritesNameAndVersionIntoTheEntryOfThisBitness) {
  struct Case {
    const char* label;
    bool wow64, is64BitProcess;
    const wchar_t *updated, *untouched;
  } cases[] = {
      {"64-bit program", false, true, kUninstallKey, kUninstallKeyWow},
      {"32-bit program on 64-bit Windows", true, false, kUninstallKeyWow, kUninstallKey},
  };
  for (const auto& c : cases) {
    test::MemoryRegistryScope reg(kEntries);
    fake->wow64 = c.wow64;
    fake->is64BitProcess = c.is64BitProcess;
    SetFlags(ComputeFlags(*fake));
    EXPECT_STREQ(UninstallKeyPath(), c.updated) << c.label;
    UpdateUninstallInfo({11, 3, 3, 735});
    EXPECT_EQ(Read(c.updated, L"DisplayName"), L"Hivewarden 11.33") << c.label;
    EXPECT_EQ(Read(c.updated, L"DisplayVersion"), L"11.33") << c.label;
    EXPECT_EQ(Read(c.untouched, L"DisplayVersion"), L"11.22") << c.label;
  }
}

TEST_F(UninstallInfoTest, OnThirtyTwoBitWindowsThePlainEntry) {
  test::MemoryRegistryScope reg(kEntries);
  fake->wow64 = false;
  fake->is64BitProcess = false;
  fake->nativeArch = kArchIntel;
  SetFlags(ComputeFlags(*fake));
  EXPECT_STREQ(UninstallKeyPath(), kUninstallKey);
  UpdateUninstallInfo({11, 4, 0, 1});
  EXPECT_EQ(Read(kUninstallKey, L"DisplayVersion"), L"11.40");
}

TEST_F(UninstallInfoTest, AMissingEntryIsNotCreated) {
  test::MemoryRegistryScope reg;
  UpdateUninstallInfo({11, 3, 3, 735});
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE_, kUninstallKey));
}

TEST_F(UninstallInfoTest, AnEntryThatCannotBeWrittenIsLeftAlone) {
  test::MemoryRegistryScope reg(kEntries);
  reg.reg().SetAllowedAccess(HKEY_LOCAL_MACHINE_, kUninstallKey, regaccess::Read);
  UpdateUninstallInfo({11, 3, 3, 735});
  EXPECT_EQ(Read(kUninstallKey, L"DisplayVersion"), L"11.22");
}

}  // namespace
}  // namespace hw
