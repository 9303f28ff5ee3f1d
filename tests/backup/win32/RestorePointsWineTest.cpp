// The System Restore adapter against Wine's client library and WMI class:
// Wine's client is a stub (the probe fails with status 0) and its
// SystemRestore class answers with one placeholder instance. The removal
// entry point ends the process under Wine, so it is never called here.
#include <gtest/gtest.h>

#include "backup/SysRestore.h"
#include "backup/win32/Win32RestorePoints.h"

namespace hw::test {
namespace {

TEST(RestorePointsWine, ClientProbeAndListing) {
  auto port = std::make_shared<Win32RestorePoints>();
  SetRestorePoints(port);
  ASSERT_TRUE(port->LoadClient());
  std::uint32_t status = 99;
  const bool probed = port->Probe(status);
  if (!probed) {
    EXPECT_NE(status, 1058u);
  }
  // Any probe failure other than "disabled" reads as switched on.
  std::wstring text;
  EXPECT_TRUE(IsSysRestoreEnabled(text));

  std::vector<TRestorePointInfo> list;
  EXPECT_TRUE(ListSysRestorePoints(list));
  for (const TRestorePointInfo& p : list) {
    EXPECT_GE(p.Description.size(), 15u);
    EXPECT_GT(p.CreationTime, 0);
  }
  SetRestorePoints(std::make_shared<FakeRestorePoints>());
}

}  // namespace
}  // namespace hw::test
