#pragma once
// The behaviours of the task scheduler port that the schedule relies on,
// run against the fake (every build) and the Win32 adapter (under Wine).
// Work items and tasks get scratch names and are deleted afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "schedule/TaskSchedulerPort.h"

namespace hw::contract {

struct TaskSchedulerMaker {
  const char* name;
  std::shared_ptr<TaskSchedulerPort> (*make)();
};

class TaskSchedulerContract : public testing::TestWithParam<TaskSchedulerMaker> {
 protected:
  void SetUp() override { port = GetParam().make(); }
  std::shared_ptr<TaskSchedulerPort> port;
};

inline std::string SchedulerName(const testing::TestParamInfo<TaskSchedulerMaker>& info) { return info.param.name; }

}  // namespace hw::contract
