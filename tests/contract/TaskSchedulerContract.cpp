/*
 * Holds every task scheduler port to the same behaviour, first for work items, then for tasks in
 * the scheduler's folders. Each test starts the service, removes what an aborted run may have
 * left, registers an entry, reads it back and deletes it. Where an implementation cannot list a
 * folder's tasks, the checks on the list are skipped.
 */
#include "TaskSchedulerContract.h"

#include <algorithm>
#include <cmath>

#include "schedule/ScheduledTask.h"
#include "shell/DateTime.h"

namespace hw::contract {
namespace {

constexpr std::wstring_view kJob = L"Hw Contract Job";
constexpr std::wstring_view kTask = L"Hw Contract Task";

JobWorkItem Item(const JobTrigger& trigger) {
  JobWorkItem item;
  item.name = kJob;
  item.application = L"C:\\Hw\\hivewarden.exe";
  item.parameters = L"-a";
  item.comment = L"Create by Hivewarden.";
  item.workingDirectory = L"C:\\Hw\\";
  item.flags = kJobFlagRunOnlyIfLoggedOn;
  item.trigger = trigger;
  return item;
}

// Only the date comes from the clock. The start time is the caller's, so a trigger read back can
// be compared field by field.
JobTrigger Today(int type, int hour, int minute) {
  JobTrigger t;
  int h, n, s, ms;
  DecodeDateTime(NowLocal(), t.beginYear, t.beginMonth, t.beginDay, h, n, s, ms);
  t.type = type;
  t.startHour = hour;
  t.startMinute = minute;
  return t;
}

TEST_P(TaskSchedulerContract, WorkItemRoundTripReplaceAndDelete) {
  ASSERT_EQ(port->EnsureService(), 0u);   // work items need the running service
  // The result is ignored, since normally there is nothing to delete. A failed ASSERT leaves the
  // test before its own deletion, so a job may remain from an earlier run.
  port->DeleteJob(kJob);
  JobTrigger weekly = Today(kJobTriggerWeekly, 14, 30);
  weekly.weeksInterval = 1;
  weekly.daysOfTheWeek = 2 | 8;   // Monday and Wednesday
  ASSERT_EQ(port->CreateJob(Item(weekly)), 0);
  EXPECT_TRUE(port->JobExists(kJob));
  JobInfo info;
  ASSERT_TRUE(port->ReadJob(kJob, info));
  EXPECT_EQ(info.application, L"C:\\Hw\\hivewarden.exe");
  EXPECT_EQ(info.parameters, L"-a");
  ASSERT_TRUE(info.hasTrigger);
  EXPECT_EQ(info.trigger, weekly);
  ASSERT_TRUE(info.hasNextRun);
  const TDateTime next = EncodeDateTime(info.nextRun.year, info.nextRun.month, info.nextRun.day, info.nextRun.hour,
                                        info.nextRun.minute);
  // Day 0 of a TDateTime, 30 December 1899, was a Saturday: (0 + 6) % 7 = 6. Day 2 gives 8 % 7 =
  // 1, a Monday.
  const int weekday = static_cast<int>(static_cast<long long>(std::floor(next)) + 6) % 7;   // 0 Sunday
  EXPECT_TRUE(weekday == 1 || weekday == 3) << weekday;
  EXPECT_EQ(info.nextRun.hour, 14);
  EXPECT_EQ(info.nextRun.minute, 30);
  EXPECT_GT(next, NowLocal());
  // Monday to Wednesday is two days and Wednesday to Monday five, so a week is a roomy upper
  // bound.
  EXPECT_LE(next, NowLocal() + 7);

  // Replacing is delete and create.
  ASSERT_TRUE(port->DeleteJob(kJob));
  JobTrigger daily = Today(kJobTriggerDaily, 9, 15);
  daily.daysInterval = 1;
  ASSERT_EQ(port->CreateJob(Item(daily)), 0);
  ASSERT_TRUE(port->ReadJob(kJob, info));
  EXPECT_EQ(info.trigger, daily);   // (Wine 8 reports no next run for a daily item whose hour has passed)

  ASSERT_TRUE(port->DeleteJob(kJob));
  EXPECT_FALSE(port->JobExists(kJob));
  EXPECT_FALSE(port->ReadJob(kJob, info));
  // A second deletion must report failure, which shows that the first one really removed the job.
  EXPECT_FALSE(port->DeleteJob(kJob));
}

TEST_P(TaskSchedulerContract, EventTriggerHasNoNextRun) {
  ASSERT_EQ(port->EnsureService(), 0u);
  port->DeleteJob(kJob);
  for (int type : {kJobTriggerAtLogon, kJobTriggerOnIdle}) {
    ASSERT_EQ(port->CreateJob(Item(Today(type, 3, 4))), 0);
    JobInfo info;
    ASSERT_TRUE(port->ReadJob(kJob, info));
    EXPECT_EQ(info.trigger.type, type);
    EXPECT_FALSE(info.hasNextRun) << type;
    ASSERT_TRUE(port->DeleteJob(kJob));
  }
}

TEST_P(TaskSchedulerContract, TaskServiceRegistersListsAndDeletes) {
  ASSERT_EQ(port->EnsureService(), 0u);
  ASSERT_TRUE(port->Connect());
  port->DeleteTask(L"\\", kTask);
  TaskDefinition2 def = MakeTaskDefinition(L"Create by Hivewarden.", L"C:\\Hw\\hivewarden.exe", L"Brennic Ltd.",
                                           NowLocal(), 14, 30, 0, 0, L"", kTriggerDaily, L"-a");
  // A daily trigger, which Wine 8 can create (weekly and monthly it cannot).
  ASSERT_TRUE(port->RegisterTask(L"\\", kTask, def));
  ASSERT_TRUE(port->RegisterTask(L"\\", kTask, def));   // create or update
  // Wine 8 registers and deletes but cannot list a folder's tasks.
  std::vector<std::wstring> names;
  const bool listed = port->TaskNames(L"\\", names);
  if (listed) {
    EXPECT_EQ(std::count(names.begin(), names.end(), std::wstring(kTask)), 1);
  }
  EXPECT_TRUE(port->DeleteTask(L"\\", kTask));
  EXPECT_FALSE(port->DeleteTask(L"\\", kTask));
  if (listed) {
    ASSERT_TRUE(port->TaskNames(L"\\", names));
    // names still holds the task from the first listing, so a count of 0 also requires TaskNames
    // to replace the vector's contents, not append to them.
    EXPECT_EQ(std::count(names.begin(), names.end(), std::wstring(kTask)), 0);
    EXPECT_FALSE(port->TaskNames(L"\\Hw Contract Missing Folder", names));
  }
}

}  // namespace
}  // namespace hw::contract
