#pragma once
// What the schedule needs of Windows: the "Schedule" service, the 2.0 task
// service (ITaskService and the objects reached from it) and the 1.0 work
// items (ITaskScheduler, ".job" files). The values are the platform's own:
// 2.0 trigger types (2 daily, 3 weekly, 4 monthly, 6 idle, 9 logon), 1.0
// TASK_TRIGGER types and flags, day bits with Sunday as bit 0.
//
// Threads: the UI thread only (the adapter initialises COM on it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

// A local wall-clock time as SYSTEMTIME holds it.
struct TaskTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const TaskTime&) const = default;
};

// One 2.0 task definition with one exec action and one trigger.
struct TaskDefinition2 {
  std::wstring author, description;
  bool runLevelHighest = true;                   // TASK_RUNLEVEL_HIGHEST
  // Settings.
  bool allowDemandStart = true, enabled = true, hidden = false, startWhenAvailable = false;
  bool disallowStartIfOnBatteries = false, stopIfGoingOnBatteries = false, allowHardTerminate = false;
  std::wstring executionTimeLimit = L"PT0S";
  // Exec action.
  std::wstring path, workingDirectory, arguments;
  // Trigger.
  int triggerType = 0;                           // TASK_TRIGGER_TYPE2
  std::wstring triggerId, startBoundary;         // "yyyy-mm-ddThh:mm:ss"
  bool triggerEnabled = true;
  int daysInterval = 0;                          // daily
  std::wstring repetitionInterval;               // daily
  int daysOfWeek = 0;                            // weekly
  std::uint32_t daysOfMonth = 0;                 // monthly
};

// TASK_TRIGGER of a 1.0 work item (the fields the schedule uses).
struct JobTrigger {
  int beginYear = 0, beginMonth = 0, beginDay = 0;
  int startHour = 0, startMinute = 0;
  int type = 0;                                  // TASK_TRIGGER_TYPE: 1 daily, 2 weekly, 3 monthly date, 5 idle, 7 logon
  int daysInterval = 0;                          // daily
  int weeksInterval = 0;                         // weekly
  std::uint16_t daysOfTheWeek = 0;               // weekly
  std::uint32_t days = 0;                        // monthly date: bit n-1 is day n
  std::uint16_t months = 0;                      // monthly date
  bool operator==(const JobTrigger&) const = default;
};

struct JobWorkItem {
  std::wstring name;                             // without ".job"
  std::wstring application, parameters, comment, workingDirectory, account;
  std::uint32_t flags = 0;
  JobTrigger trigger;
};

// What a stored 1.0 work item reports.
struct JobInfo {
  std::wstring application, parameters, workingDirectory;
  bool hasTrigger = false;
  JobTrigger trigger;                            // the first one
  bool hasNextRun = false;                       // GetNextRunTime gave a time
  TaskTime nextRun;
};

class TaskSchedulerPort {
 public:
  virtual ~TaskSchedulerPort() = default;

  // OpenSCManager / OpenService("Schedule") / QueryServiceStatus and
  // StartService when stopped: 0, or the last system error code.
  virtual std::uint32_t EnsureService() = 0;

  // --- 2.0 -------------------------------------------------------------
  // CoInitializeEx (multithreaded), the service object, Connect() with no
  // server or account, GetFolder("\"). True when both are held.
  virtual bool Connect() = 0;
  // GetTasks(TASK_ENUM_HIDDEN) of a folder; false when it cannot be opened.
  virtual bool TaskNames(std::wstring_view folder, std::vector<std::wstring>& names) = 0;
  virtual bool DeleteTask(std::wstring_view folder, std::wstring_view name) = 0;   // DeleteTask(name, 0)
  // Opens the folder (creates it when missing), RegisterTaskDefinition with
  // TASK_CREATE_OR_UPDATE and TASK_LOGON_INTERACTIVE_TOKEN; true when a
  // registered task comes back.
  virtual bool RegisterTask(std::wstring_view folder, std::wstring_view name, const TaskDefinition2& def) = 0;
  // The root folder's task of that name: its first trigger's type (0 when
  // none) and its next run time (false when it reports none).
  virtual bool TaskRunInfo(std::wstring_view name, int& firstTriggerType, bool& hasNextRun, TaskTime& nextRun) = 0;

  // --- 1.0 -------------------------------------------------------------
  virtual bool JobExists(std::wstring_view name) = 0;          // Activate(name, IID_ITask)
  virtual bool DeleteJob(std::wstring_view name) = 0;          // ITaskScheduler::Delete
  // NewWorkItem + setters; 1 when the work item cannot be made, 2 when its
  // trigger or the save fails, 0 when saved.
  virtual int CreateJob(const JobWorkItem& item) = 0;
  virtual bool ReadJob(std::wstring_view name, JobInfo& info) = 0;

  // --- Texts -------------------------------------------------------------
  virtual std::wstring ShortDate(const TaskTime& t) = 0;       // GetDateFormatW, DATE_SHORTDATE
};

TaskSchedulerPort& TaskScheduler();
void SetTaskScheduler(std::shared_ptr<TaskSchedulerPort> port);
// Counts installations, so that state kept for one port is not taken for
// the next.
std::uint64_t TaskSchedulerGeneration();

}  // namespace hw
