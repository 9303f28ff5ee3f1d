/*
 * Checks how the version numbers of the fake system become a release, a comparison and a text. The
 * tests change the numbers between calls, so the functions must follow the current ones and not
 * keep an earlier answer.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/WinVersion.h"

namespace hw {
namespace {

using WinVersion = ShellTest;

TEST_F(WinVersion, MapsEveryRelease) {
  // Windows 10 and 11 share 10.0, so the build decides: 21999 is still 10 and 22000 is already 11.
  struct Case {
    const char* name;
    std::uint32_t major, minor, build;
    TWinVersion expected;
  } cases[] = {
      {"2000", 5, 0, 2195, os2K},        {"XP", 5, 1, 2600, osXP},          {"Server 2003", 5, 2, 3790, osXP},
      {"Vista", 6, 0, 6002, osVista},    {"7", 6, 1, 7601, osWin7},         {"8", 6, 2, 9200, osWin8},
      {"8.1", 6, 3, 9600, osWin8},       {"10 19045", 10, 0, 19045, osWin10}, {"10 21999", 10, 0, 21999, osWin10},
      {"11 22000", 10, 0, 22000, osWin11}, {"11 22631", 10, 0, 22631, osWin11}, {"major 11", 11, 0, 0, osWin11},
      {"NT 4", 4, 0, 1381, osAll},       {"major 12", 12, 0, 0, osAll},
  };
  for (const auto& c : cases) {
    SetVersion(c.major, c.minor, c.build);
    EXPECT_EQ(GetWinVersion(), c.expected) << c.name;
  }
}

TEST_F(WinVersion, AtLeastComparesMajorMinorBuild) {
  SetVersion(10, 0, 19045);
  EXPECT_TRUE(IsWinVersionAtLeast(10, 0, 0));
  EXPECT_TRUE(IsWinVersionAtLeast(10, 0, 19045));
  EXPECT_FALSE(IsWinVersionAtLeast(10, 0, 19046));
  EXPECT_TRUE(IsWinVersionAtLeast(6, 1, 0));
  EXPECT_TRUE(IsWinVersionAtLeast(6, 3, 99999));   // a greater major wins whatever the build
  SetVersion(6, 1, 7601);
  EXPECT_FALSE(IsWinVersionAtLeast(10, 0, 0));
  EXPECT_TRUE(IsWinVersionAtLeast(6, 0, 99999));
  EXPECT_EQ(GetWinVersionText(), L"6.1.7601");
}

TEST_F(WinVersion, UnreadableVersion) {
  fake->version = OsVersion{};
  EXPECT_EQ(GetWinVersion(), osAll);
  // Even the lowest possible bound is not met, so an unreadable version does not pass for 0.0.0.
  EXPECT_FALSE(IsWinVersionAtLeast(0, 0, 0));
  EXPECT_EQ(GetWinVersionText(), L"");
}

}  // namespace
}  // namespace hw
