/*
 * Runs the task scheduler contract on the Win32 adapter, with a new Win32TaskScheduler for every
 * test, against the machine's scheduler.
 */
#include "../TaskSchedulerContract.h"
#include "schedule/win32/Win32TaskScheduler.h"

namespace hw::contract {
namespace {

std::shared_ptr<TaskSchedulerPort> MakeReal() { return std::make_shared<Win32TaskScheduler>(); }

INSTANTIATE_TEST_SUITE_P(Win32, TaskSchedulerContract, testing::Values(TaskSchedulerMaker{"Win32", MakeReal}),
                         SchedulerName);

}  // namespace
}  // namespace hw::contract
