#pragma once
// The task scheduler port over the service control manager, the 2.0 task
// service (taskschd) and the 1.0 work items (mstask). The 2.0 service object
// and its root folder, and the 1.0 scheduler object, are kept for the
// adapter's life.
//
// Threads: the UI thread only (COM objects of the thread that made them).
#include "schedule/TaskSchedulerPort.h"

struct ITaskService;
struct ITaskFolder;
struct ITaskScheduler;

namespace hw {

class Win32TaskScheduler : public TaskSchedulerPort {
 public:
  ~Win32TaskScheduler() override;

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

  std::wstring ShortDate(const TaskTime& t) override;

 private:
  ITaskFolder* OpenFolder(std::wstring_view folder, bool create);   // caller releases
  ITaskScheduler* Jobs();                                            // held; null when unavailable

  ITaskService* fService = nullptr;
  ITaskFolder* fRoot = nullptr;
  ITaskScheduler* fJobs = nullptr;
};

}  // namespace hw
