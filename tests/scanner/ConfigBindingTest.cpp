// The configuration's "Type" keys tick the scanner's category table, and a
// scan set up from the configuration carries its users, level and exclusions.
#include <gtest/gtest.h>

#include "common/RegFixture.h"
#include "common/TempFolder.h"
#include "scanner/ConfigBinding.h"

namespace hw::test {
namespace {

TEST(ConfigBinding, TypeKeysFollowTheCategoryTable) {
  TCheckTypeManager table;
  TCheckTypeFlags flags(table);
  ASSERT_EQ(flags.Count(), 20);
  EXPECT_EQ(flags.Section(0), L"Activex");
  EXPECT_EQ(flags.Section(13), L"IEUrlHistory");
  EXPECT_FALSE(flags.Recommended(13));
  // The tick goes through the flags into the table they were built on. A count of 1 also shows
  // that a new table starts with nothing ticked.
  flags.SetChecked(5, true);
  EXPECT_TRUE(table.GetEntry(5).Checked);
  EXPECT_EQ(table.GetCheckedCount(), 1);
}

TEST(ConfigBinding, TableTicksRoundTripThroughTheConfiguration) {
  MemoryRegistryScope registry;
  hwtest::TempFolder folder;
  TConfigEnvironment env;
  env.ProgramFolder = folder.Path();
  env.AppDataFolder = folder.Path();
  {
    // The inner block destroys the first table, flags and configuration, so the second set can
    // learn the ticks only from what was saved under the shared environment.
    TCheckTypeManager table;
    TCheckTypeFlags flags(table);
    TConfig config(env, &flags);
    config.loadconfig();
    EXPECT_TRUE(table.GetEntry(0).Checked);     // recommended: ticked by default
    EXPECT_FALSE(table.GetEntry(13).Checked);   // not recommended
    // Both ticks are turned against their defaults, 13 on and 0 off. A second load that merely
    // applied the defaults would fail both checks below.
    table.GetEntry(13).Checked = true;
    table.GetEntry(0).Checked = false;
    ASSERT_TRUE(config.SaveConfig());
  }
  TCheckTypeManager table;
  TCheckTypeFlags flags(table);
  TConfig config(env, &flags);
  config.loadconfig();
  EXPECT_TRUE(table.GetEntry(13).Checked);
  EXPECT_FALSE(table.GetEntry(0).Checked);
}

TEST(ConfigBinding, ScanSetupCopiesTheFields) {
  MemoryRegistryScope registry;
  hwtest::TempFolder folder;
  TConfigEnvironment env;
  env.ProgramFolder = folder.Path();
  env.AppDataFolder = folder.Path();
  // No category flags are passed and nothing is loaded, so fields not assigned below keep their
  // initial values.
  TConfig config(env);
  config.UsersList = {L"Bob"};
  config.AllUsers = true;
  config.ExList = {L"HKEY_CURRENT_USER\\Software\\Keep*"};
  config.ParWinHandle = 42;
  const TScanSetup s = ScanSetupFrom(config);
  EXPECT_EQ(s.UsersList, config.UsersList);
  EXPECT_TRUE(s.AllUsers);
  // No level is set above, so deep is the level of a fresh configuration.
  EXPECT_EQ(s.ScanLevel, slDeep);
  EXPECT_EQ(s.ParWinHandle, 42u);
  EXPECT_EQ(s.ExList, config.ExList);
}

}  // namespace
}  // namespace hw::test
