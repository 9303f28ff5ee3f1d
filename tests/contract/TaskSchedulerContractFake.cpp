/*
 * Runs the task scheduler contract on the in-memory fake, with a new FakeTaskScheduler made for
 * every test.
 */
#include "TaskSchedulerContract.h"
#include "schedule/FakeTaskScheduler.h"

namespace hw::contract {
namespace {

std::shared_ptr<TaskSchedulerPort> MakeFake() { return std::make_shared<FakeTaskScheduler>(); }

INSTANTIATE_TEST_SUITE_P(Fake, TaskSchedulerContract, testing::Values(TaskSchedulerMaker{"Fake", MakeFake}),
                         SchedulerName);

}  // namespace
}  // namespace hw::contract
