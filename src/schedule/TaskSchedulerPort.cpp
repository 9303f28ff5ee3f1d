/*
 * Keeps the scheduler port in use and numbers its installations, starting from 1.
 */
#include "schedule/TaskSchedulerPort.h"

#include <atomic>

#include "schedule/FakeTaskScheduler.h"
#include "shell/PortSlot.h"

namespace hw {
namespace {
PortSlot<TaskSchedulerPort, FakeTaskScheduler> gSlot;
std::atomic<std::uint64_t> gGeneration{1};
}

TaskSchedulerPort& TaskScheduler() { return gSlot.Get(); }
void SetTaskScheduler(std::shared_ptr<TaskSchedulerPort> port) {
  gSlot.Set(std::move(port));
  // Raised after Set, so a new number means the port is already replaced.
  ++gGeneration;
}
std::uint64_t TaskSchedulerGeneration() { return gGeneration.load(); }

}  // namespace hw
