/*
 * Answers the scheduler port from two in-memory maps, one for 2.0 tasks per folder and one for 1.0
 * jobs, and logs 2.0 registrations and deletions. The 2.0 task calls answer false until Connect
 * has succeeded, while the job calls work without it. Public switches such as registerFails and
 * createJobResult force the failure paths of callers. A 2.0 task reports the next run set in the
 * test controls; a job's is worked out from its trigger when ReadJob asks.
 */
#include "schedule/FakeTaskScheduler.h"

#include <algorithm>
#include <cmath>

#include "schedule/ScheduledTask.h"
#include "shell/DateTime.h"

namespace hw {
namespace {

// The first moment after now at which a 1.0 time trigger fires.
bool NextJobRun(const JobTrigger& t, TaskTime& out) {
  const TDateTime now = NowLocal();
  const double begin = std::floor(EncodeDateTime(t.beginYear, t.beginMonth, t.beginDay));
  const double today = std::floor(now);
  // Tries day by day from today or the begin date, whichever is later. A mask that matches no day
  // in this span, such as day 30 in February alone, ends in false.
  for (int i = 0; i <= 400; ++i) {
    const double day = std::max(today, begin) + i;
    int y, m, d, h, n, s, ms;
    DecodeDateTime(day, y, m, d, h, n, s, ms);
    bool fires = false;
    switch (t.type) {
      case kJobTriggerDaily: fires = true; break;
      // Turns the day number into a mask bit with Sunday as bit 0: by the TDateTime count day 1 is
      // Sunday, 31 December 1899, and (1 + 6) % 7 = 0.
      case kJobTriggerWeekly: fires = (t.daysOfTheWeek >> ((static_cast<long long>(day) + 6) % 7)) & 1; break;
      case kJobTriggerMonthlyDate: fires = ((t.days >> (d - 1)) & 1) && ((t.months >> (m - 1)) & 1); break;
      default: return false;
    }
    if (!fires) continue;
    const TDateTime at = EncodeDateTime(y, m, d, t.startHour, t.startMinute);
    // For a daily 14:30 start and a clock at 15:00, today's moment has passed and the loop goes on
    // to tomorrow.
    if (at <= now) continue;
    out = TaskTime{y, m, d, t.startHour, t.startMinute, 0};
    return true;
  }
  return false;
}

std::wstring Key(std::wstring_view folder, std::wstring_view name) {
  return std::wstring(folder) + L"|" + std::wstring(name);
}

}  // namespace

std::uint32_t FakeTaskScheduler::EnsureService() {
  ++serviceCalls;
  return serviceError;
}

bool FakeTaskScheduler::Connect() {
  ++connectCalls;
  fConnected = !connectFails;
  return fConnected;
}

bool FakeTaskScheduler::TaskNames(std::wstring_view folder, std::vector<std::wstring>& names) {
  names.clear();
  if (!fConnected) return false;
  auto it = tasks.find(std::wstring(folder));
  // The root folder counts as present before its first task and gives an empty list; another
  // unknown folder is a failure.
  if (it == tasks.end()) return folder == kRootTaskFolder;
  for (const auto& [name, def] : it->second) names.push_back(name);
  return true;
}

bool FakeTaskScheduler::DeleteTask(std::wstring_view folder, std::wstring_view name) {
  if (!fConnected) return false;
  auto it = tasks.find(std::wstring(folder));
  // The folder stays after its last task is erased, so TaskNames then gives true and an empty
  // list.
  if (it == tasks.end() || it->second.erase(std::wstring(name)) == 0) return false;
  deleted.push_back(Key(folder, name));
  return true;
}

bool FakeTaskScheduler::RegisterTask(std::wstring_view folder, std::wstring_view name, const TaskDefinition2& def) {
  if (!fConnected || registerFails) return false;
  tasks[std::wstring(folder)][std::wstring(name)] = def;
  registered.push_back(Key(folder, name));
  return true;
}

bool FakeTaskScheduler::TaskRunInfo(std::wstring_view name, int& firstTriggerType, bool& hasNextRun,
                                    TaskTime& nextRun) {
  if (!fConnected) return false;
  auto folder = tasks.find(std::wstring(kRootTaskFolder));
  if (folder == tasks.end()) return false;
  auto it = folder->second.find(std::wstring(name));
  if (it == folder->second.end()) return false;
  firstTriggerType = it->second.triggerType;
  hasNextRun = taskHasNextRun;
  nextRun = taskNextRun;
  return true;
}

bool FakeTaskScheduler::JobExists(std::wstring_view name) { return jobs.count(std::wstring(name)) != 0; }

bool FakeTaskScheduler::DeleteJob(std::wstring_view name) {
  if (jobs.erase(std::wstring(name)) == 0) return false;
  deleted.emplace_back(name);
  return true;
}

int FakeTaskScheduler::CreateJob(const JobWorkItem& item) {
  // A forced error returns before the map is touched, so a job already stored under that name
  // stays.
  if (createJobResult != 0) return createJobResult;
  jobs[item.name] = item;
  return 0;
}

bool FakeTaskScheduler::ReadJob(std::wstring_view name, JobInfo& info) {
  auto it = jobs.find(std::wstring(name));
  if (it == jobs.end()) return false;
  info = JobInfo{};
  info.application = it->second.application;
  info.parameters = it->second.parameters;
  info.workingDirectory = it->second.workingDirectory;
  info.hasTrigger = true;
  info.trigger = it->second.trigger;
  info.hasNextRun = NextJobRun(it->second.trigger, info.nextRun);
  return true;
}

std::wstring FakeTaskScheduler::ShortDate(const TaskTime& t) {
  return std::to_wstring(t.month) + L"/" + std::to_wstring(t.day) + L"/" + std::to_wstring(t.year);
}

}  // namespace hw
