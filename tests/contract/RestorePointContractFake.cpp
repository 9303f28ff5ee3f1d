#include "RestorePointContract.h"

namespace hw::contract {
namespace {

// A machine with one point, as a fresh system (and Wine) has.
std::shared_ptr<RestorePointPort> MakeFake() {
  auto fake = std::make_shared<FakeRestorePoints>();
  fake->points.push_back({L"Windows Update", 18, 100, 1, true, 46000.5});
  return fake;
}

INSTANTIATE_TEST_SUITE_P(Fake, RestorePointContract, testing::Values(RestorePointMaker{"Fake", MakeFake}),
                         RestorePointName);

}  // namespace
}  // namespace hw::contract
