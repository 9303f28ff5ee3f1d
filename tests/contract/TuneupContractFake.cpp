/*
 * Runs the tuneup contract on the in-memory fakes, with a new system and new probes for every
 * test.
 */
#include "TuneupContract.h"
#include "tuneup/FakeTuneup.h"

namespace hw::contract {
namespace {

TuneupWorld FakeWorld() { return {std::make_shared<FakeTuneupSystem>(), std::make_shared<FakeMachineProbes>()}; }

INSTANTIATE_TEST_SUITE_P(Fake, TuneupContract, testing::Values(TuneupWorldMaker{"Fake", FakeWorld}),
                         TuneupWorldName);

}  // namespace
}  // namespace hw::contract
