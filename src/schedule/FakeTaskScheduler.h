#pragma once
// A task scheduler kept in memory that records what it was asked, for tests
// and for native runs. Like the real one it keeps 2.0 tasks per folder with
// case-sensitive names (folders are created on registration), replaces a
// task registered again, and keeps 1.0 work items with their trigger; the
// next run of a 1.0 time trigger is computed from the local clock, event
// triggers report none.
//
// Threads: one thread at a time, like the port.
#include <map>
#include <string>
#include <vector>

#include "schedule/TaskSchedulerPort.h"

namespace hw {

class FakeTaskScheduler : public TaskSchedulerPort {
 public:
  // --- Test controls ---
  std::uint32_t serviceError = 0;   // what EnsureService answers
  bool connectFails = false;
  bool registerFails = false;        // RegisterTask gives false (the 2.0 road breaks)
  int createJobResult = 0;           // non-zero: CreateJob fails with it, nothing stored
  std::map<std::wstring, std::map<std::wstring, TaskDefinition2>> tasks;   // folder -> name -> definition
  std::map<std::wstring, JobWorkItem> jobs;                                // name -> work item
  // Next run the 2.0 task reports (the real service computes it).
  bool taskHasNextRun = true;
  TaskTime taskNextRun{2030, 1, 7, 14, 30, 0};

  // --- Record ---
  int serviceCalls = 0, connectCalls = 0;
  std::vector<std::wstring> registered;   // "folder|name" per RegisterTask that stored
  std::vector<std::wstring> deleted;      // "folder|name" or the work item's name

  std::uint32_t EnsureService() override;
  bool Connect() override;
  bool TaskNames(std::wstring_view folder, std::vector<std::wstring>& names) override;
  bool DeleteTask(std::wstring_view folder, std::wstring_view name) override;
  bool RegisterTask(std::wstring_view folder, std::wstring_view name, const TaskDefinition2& def) override;
  bool TaskRunInfo(std::wstring_view name, int& firstTriggerType, bool& hasNextRun, TaskTime& nextRun) override;
  bool JobExists(std::wstring_view name) override;
  bool DeleteJob(std::wstring_view name) override;
  int CreateJob(const JobWorkItem& item) override;
  bool ReadJob(std::wstring_view name, JobInfo& info) override;
  std::wstring ShortDate(const TaskTime& t) override;   // "m/d/yyyy"

 private:
  bool fConnected = false;
};

}  // namespace hw
