#include "RestorePointContract.h"

#include <algorithm>

#include "backup/SysRestore.h"

namespace hw::contract {
namespace {

TEST_P(RestorePointContract, ClientLoadsOnceAndAgain) {
  EXPECT_TRUE(port->LoadClient());
  EXPECT_TRUE(port->LoadClient());   // a second load keeps the first library
}

// A probe that fails on a service that runs never says "disabled" (1058);
// the logic reads any other failure as switched on.
TEST_P(RestorePointContract, ProbeFailsOnlyWithAStatus) {
  ASSERT_TRUE(port->LoadClient());
  std::uint32_t status = 0xFFFFFFFFu;
  const bool ok = port->Probe(status);
  if (ok) {
    EXPECT_EQ(status, 0u);
  } else {
    EXPECT_NE(status, 1058u);
  }
  SetRestorePoints(port);
  std::wstring text;
  EXPECT_TRUE(IsSysRestoreEnabled(text));
  EXPECT_EQ(text.empty(), ok);
  SetRestorePoints(std::make_shared<FakeRestorePoints>());
}

// The listing appends after what the list holds, every point with its
// sequence number and, when converted, a local time after 1980.
TEST_P(RestorePointContract, ListingAppendsEveryPoint) {
  std::vector<TRawRestorePoint> points(1);
  points[0].Description = L"kept";
  points[0].SequenceNumber = -7;
  ASSERT_TRUE(port->List(points));
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points[0].Description, L"kept");
  EXPECT_EQ(points[0].SequenceNumber, -7);
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].timeOk) {
      EXPECT_GT(points[i].CreationTime, 29221.0);   // 1980-01-01
    }
    EXPECT_NE(points[i].RestorePointType, 0xFFFFFFFFu);
  }
  // Two walks give the same points: the listing changes nothing.
  std::vector<TRawRestorePoint> again;
  ASSERT_TRUE(port->List(again));
  ASSERT_EQ(again.size(), points.size() - 1);
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].SequenceNumber, points[i + 1].SequenceNumber);
    EXPECT_EQ(again[i].Description, points[i + 1].Description);
  }

  // What the rest of the program sees: descriptions padded to 15.
  SetRestorePoints(port);
  std::vector<TRestorePointInfo> listed;
  EXPECT_TRUE(ListSysRestorePoints(listed));
  for (const TRestorePointInfo& p : listed) {
    EXPECT_GE(p.Description.size(), 15u);
    EXPECT_NE(p.RestorePointType, kCancelledOperation);
  }
  SetRestorePoints(std::make_shared<FakeRestorePoints>());
}

}  // namespace

}  // namespace hw::contract
