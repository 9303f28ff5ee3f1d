// The scheduled task's rules over the recording fake: the 2.0 road with its
// schtasks fallback on Windows 10, the 1.0 work item before, the next-run
// text, and the fallback's command line.
#include <gtest/gtest.h>

#include <memory>

#include "registry/AccountsPort.h"
#include "schedule/FakeTaskScheduler.h"
#include "schedule/ScheduledTask.h"
#include "shell/FakeSystem.h"

namespace hw {
namespace {

// The tests call the scheduling functions against fakes installed behind global ports, then read
// what the fakes recorded. The Windows version set in the fake system picks the road: task
// definitions go to one map, and after Windows7() work items go to another. When the task service
// refuses or cannot be reached, the command line given to the fake system is checked instead. Each
// test starts with new fakes, so counts and recordings begin empty. The command-line builder is
// tested on its own, without the fixture.
constexpr std::wstring_view kProgram = L"C:\\Program Files\\Hivewarden\\hivewarden.exe";

// The fixture keeps pointers to the very fakes it installs, so a test can order a failure before a
// call and read the recordings after it.
class ScheduleTest : public testing::Test {
 protected:
  void SetUp() override {
    system = std::make_shared<FakeSystem>();
    SetSystem(system);
    tasks = std::make_shared<FakeTaskScheduler>();
    SetTaskScheduler(tasks);
    accounts = std::make_shared<FakeAccounts>();
    accounts->userName = L"Anna";
    SetAccounts(accounts);
  }
  void TearDown() override {
    // Fresh fakes replace the test's own because an onRun handler may capture the fixture, which
    // is about to be destroyed; the global port must not keep it.
    SetTaskScheduler(std::make_shared<FakeTaskScheduler>());
    SetSystem(std::make_shared<FakeSystem>());
    SetAccounts(std::make_shared<FakeAccounts>());
  }
  // Call this before SwitchSchedule: version 6.1 is what sends the schedule down the work-item
  // road.
  void Windows7() { system->version = OsVersion{true, 6, 1, 7601}; }
  // Looks in the root folder only and uses find, so that asking does not create an entry. The
  // pointer leads into the fake's map, so fetch it again after the tasks change.
  const TaskDefinition2* Registered(std::wstring_view name = kScheduleTaskName) {
    auto f = tasks->tasks.find(L"\\");
    if (f == tasks->tasks.end()) return nullptr;
    auto t = f->second.find(std::wstring(name));
    return t == f->second.end() ? nullptr : &t->second;
  }

  std::shared_ptr<FakeSystem> system;
  std::shared_ptr<FakeTaskScheduler> tasks;
  std::shared_ptr<FakeAccounts> accounts;
};

// --- 2.0 ---------------------------------------------------------------

TEST_F(ScheduleTest, WeeklyMondayAndWednesdayRegistersTheWholeDefinition) {
  // Days are bits starting with Sunday = 1, so Monday 2 and Wednesday 8 give the 10 expected
  // below.
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtWeekly, 2 | 8, 14, 30}, kProgram));
  const TaskDefinition2* def = Registered();
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->triggerType, kTriggerWeekly);
  EXPECT_EQ(def->daysOfWeek, 10);
  EXPECT_EQ(def->triggerId, L"trigger1");
  EXPECT_EQ(def->startBoundary, StartBoundary(NowLocal(), 14, 30));
  EXPECT_EQ(def->path, kProgram);
  // No trailing backslash here, while the 1.0 work item is expected to have one.
  EXPECT_EQ(def->workingDirectory, L"C:\\Program Files\\Hivewarden");
  EXPECT_EQ(def->arguments, L"-a");
  EXPECT_EQ(def->author, L"Brennic Ltd.");
  EXPECT_EQ(def->description, L"Create by Hivewarden.");
  EXPECT_TRUE(def->runLevelHighest);
  // A duration of zero, which Task Scheduler takes as no time limit.
  EXPECT_EQ(def->executionTimeLimit, L"PT0S");
  EXPECT_TRUE(def->allowDemandStart && def->enabled);
  EXPECT_FALSE(def->hidden || def->startWhenAvailable || def->disallowStartIfOnBatteries ||
               def->stopIfGoingOnBatteries || def->allowHardTerminate);
  EXPECT_TRUE(system->ranCommands.empty());   // no fallback
  EXPECT_TRUE(ScheduleExists());
}

TEST_F(ScheduleTest, TriggerFieldsByRunType) {
  // Fields that a run type does not use must be 0, so a value from the case before would be
  // noticed. Weekly 1 | 64 is Sunday and Saturday, 65; monthly bits 0 and 14 are days 1 and 15.
  struct Case {
    TRunType run;
    std::uint32_t days;
    int trigger, daysInterval, daysOfWeek;
    std::uint32_t daysOfMonth;
  } cases[] = {
      {rtDaily, 0, kTriggerDaily, 1, 0, 0},
      {rtWeekly, 1 | 64, kTriggerWeekly, 0, 65, 0},
      {rtMonthly, (1u << 0) | (1u << 14), kTriggerMonthly, 0, 0, (1u << 0) | (1u << 14)},
      {rtIdle, 0, kTriggerIdle, 0, 0, 0},
      {rtLogin, 0, kTriggerLogon, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SwitchSchedule(true, TSchedule{c.run, c.days, 7, 5}, kProgram));
    const TaskDefinition2* def = Registered();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->triggerType, c.trigger) << c.run;
    EXPECT_EQ(def->daysInterval, c.daysInterval) << c.run;
    EXPECT_EQ(def->daysOfWeek, c.daysOfWeek) << c.run;
    EXPECT_EQ(def->daysOfMonth, c.daysOfMonth) << c.run;
    EXPECT_TRUE(def->startBoundary.ends_with(L"T07:05:00")) << c.run;   // idle and logon carry it too
  }
  EXPECT_EQ(tasks->tasks[L"\\"].size(), 1u);   // create-or-update keeps one task
}

TEST_F(ScheduleTest, StartBoundaryIsTheDayAndTimeWithSeconds) {
  // Only the date is taken from the first argument: its 23:59 gives way to 14:30. Month, day, hour
  // and minute are padded to two digits.
  EXPECT_EQ(StartBoundary(EncodeDateTime(2021, 3, 5, 23, 59), 14, 30), L"2021-03-05T14:30:00");
  EXPECT_EQ(StartBoundary(EncodeDateTime(2024, 12, 31), 0, 0), L"2024-12-31T00:00:00");
}

TEST_F(ScheduleTest, SwitchOffDeletesAndADeletedTaskStaysDeleted) {
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtDaily, 0, 9, 0}, kProgram));
  EXPECT_TRUE(SwitchSchedule(false, TSchedule{}, kProgram));
  EXPECT_FALSE(ScheduleExists());
  // The fake logs a 2.0 deletion as folder, bar and name.
  EXPECT_EQ(tasks->deleted, std::vector<std::wstring>{L"\\|Hivewarden Schedule Task"});
  EXPECT_TRUE(DeleteTask(kScheduleTaskName));   // nothing there: true without another delete
  EXPECT_EQ(tasks->deleted.size(), 1u);
}

TEST_F(ScheduleTest, TaskNamesMatchCaseSensitively) {
  InitTaskService();
  // The root folder holds the name in lower case only, and the exact spelling sits in another
  // folder. Neither may count as our task in the root, so the later delete succeeds without
  // removing anything.
  tasks->tasks[L"\\"][L"hivewarden schedule task"] = {};
  tasks->tasks[L"\\Other"][L"Hivewarden Schedule Task"] = {};
  EXPECT_FALSE(TaskExists(kScheduleTaskName));
  EXPECT_TRUE(TaskExists(kScheduleTaskName, L"\\Other"));
  EXPECT_FALSE(TaskExists(kScheduleTaskName, L"\\Missing"));
  EXPECT_TRUE(DeleteTask(kScheduleTaskName));   // the other-case task is not ours
  EXPECT_TRUE(tasks->deleted.empty());
}

TEST_F(ScheduleTest, ServiceIsConnectedOncePerInstalledPort) {
  InitTaskService();
  SwitchSchedule(true, TSchedule{rtDaily, 0, 9, 0}, kProgram);
  NextRunText();
  // Three calls that need the service share one connection.
  EXPECT_EQ(tasks->connectCalls, 1);
  EXPECT_EQ(tasks->serviceCalls, 1);
}

// --- The schtasks fallback --------------------------------------------------

TEST_F(ScheduleTest, FailedRegistrationFallsBackToTheToolAndAnswersByItsResult) {
  tasks->registerFails = true;
  // The handler plays the tool's part by adding the task, because success is judged by whether the
  // task exists afterwards.
  system->onRun = [this](std::wstring_view) {
    tasks->tasks[L"\\"][std::wstring(kScheduleTaskName)] = {};
    return 0;
  };
  EXPECT_TRUE(SwitchSchedule(true, TSchedule{rtWeekly, 2 | 8, 14, 30}, kProgram));
  ASSERT_EQ(system->ranCommands.size(), 1u);
  // The tool gets a single day, so Monday and Wednesday shrink to Mon. The inner quotes around the
  // program are escaped because the whole action is itself one quoted argument.
  EXPECT_EQ(system->ranCommands[0],
            L"\"C:\\Windows\\system32\\schtasks.exe\" /create /tn \"Hivewarden Schedule Task\" /tr "
            L"\"\\\"C:\\Program Files\\Hivewarden\\hivewarden.exe\\\" -a\" /RL HIGHEST /sc weekly /d Mon /st 14:30:00");

  // The tool ran but made nothing: a failure, which the page reports.
  tasks->tasks.clear();
  system->onRun = [](std::wstring_view) { return 1; };
  EXPECT_FALSE(SwitchSchedule(true, TSchedule{rtDaily, 0, 14, 30}, kProgram));
}

TEST_F(ScheduleTest, UnreachableServiceFallsBackToo) {
  tasks->connectFails = true;
  system->onRun = [](std::wstring_view) { return 0; };
  // The tool returns 0 here and the answer is still false: an exit code alone is not taken as
  // proof that the task exists.
  EXPECT_FALSE(SwitchSchedule(true, TSchedule{rtIdle, 0, 1, 2}, kProgram));   // the tool cannot be checked either
  ASSERT_EQ(system->ranCommands.size(), 1u);
  EXPECT_TRUE(system->ranCommands[0].ends_with(L" /sc onidle /i 10"));
}

TEST(SchtasksCommandLine, ByKind) {
  const std::wstring head =
      L"\"C:\\Windows\\system32\\schtasks.exe\" /create /tn \"Hivewarden Schedule Task\" /tr "
      L"\"\\\"C:\\Hw\\hivewarden.exe\\\" -a\" /RL HIGHEST";
  // The day counts only for monthly and the weekday only for weekly. The weekday index starts at
  // Monday = 0, so 2 is Wed and 6 is Sun. Idle and logon have no start time.
  struct Case {
    TSchtasksKind kind;
    int day, weekday;
    const wchar_t* tail;
  } cases[] = {
      {skDaily, 0, 0, L" /sc daily /st 14:30:00"},
      {skWeekly, 0, 2, L" /sc weekly /d Wed /st 14:30:00"},
      {skWeekly, 0, 6, L" /sc weekly /d Sun /st 14:30:00"},
      {skMonthly, 15, 0, L" /sc monthly /mo 1 /d 15 /st 14:30:00"},
      {skIdle, 0, 0, L" /sc onidle /i 10"},
      {skLogon, 0, 0, L" /sc onlogon"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SchtasksCommandLine(L"C:\\Windows\\system32", kScheduleTaskName, L"C:\\Hw\\hivewarden.exe", L"-a", 14,
                                  30, c.day, c.weekday, c.kind),
              head + c.tail);
  // Single digits are padded: 9 and 5 become 09:05:00. The system folder is given with a trailing
  // backslash this time.
  EXPECT_TRUE(SchtasksCommandLine(L"C:\\Windows\\system32\\", kScheduleTaskName, L"C:\\Hw\\hivewarden.exe", L"-a",
                                  9, 5, 0, 0, skDaily)
                  .ends_with(L"/st 09:05:00"));
}

TEST(SchtasksCommandLine, ProgramPathCannotChangeTheCommand) {
  struct Case {
    const wchar_t* path;
    const wchar_t* tr;   // the /tr argument as written; empty: refused
  } cases[] = {
      // Blanks and single quotes stay inside the quoted action.
      {L"C:\\My Tools\\it's\\hw.exe", L"\"\\\"C:\\My Tools\\it's\\hw.exe\\\" -a\""},
      {L"C:\\a' /sc onlogon '\\hw.exe", L"\"\\\"C:\\a' /sc onlogon '\\hw.exe\\\" -a\""},
      // A backslash before the closing quote is doubled so the quote still closes.
      {L"C:\\odd\\", L"\"\\\"C:\\odd\\\\\\\" -a\""},
      // No Windows path holds a double quote or a control character.
      {L"C:\\x\" /ru SYSTEM \"\\hw.exe", L""},
      {L"C:\\x\r\nhw.exe", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    const std::wstring cmd =
        SchtasksCommandLine(L"C:\\Windows\\system32", kScheduleTaskName, c.path, L"-a", 1, 2, 0, 0, skLogon);
    // A refused path gives an empty command line, so there is nothing to run.
    if (!*c.tr) {
      EXPECT_EQ(cmd, L"") << c.path;
      continue;
    }
    EXPECT_EQ(cmd, std::wstring(L"\"C:\\Windows\\system32\\schtasks.exe\" /create /tn \"Hivewarden Schedule Task\" /tr ") +
                       c.tr + L" /RL HIGHEST /sc onlogon")
        << c.path;
  }
}

TEST(SchtasksCommandLine, WeeklyAndMonthlyDaysMapToOneDay) {
  // The first set day wins, counted from Monday, with Sunday last. So 127, all seven days, gives 0
  // for Monday although Sunday has the lowest bit; 1 alone gives 6. No day at all falls back to
  // Monday.
  const std::pair<int, int> weekdays[] = {{1, 6}, {2, 0}, {4, 1}, {8, 2}, {16, 3}, {32, 4}, {64, 5},
                                          {10, 0}, {0, 0}, {127, 0}};
  for (auto [bits, index] : weekdays) EXPECT_EQ(WeekdayIndexOfDays(bits), index) << bits;
  EXPECT_EQ(FirstDayOfMonth(1u << 2), 3);               // day 3, not the bit value 4
  // Bits 9 and 19 are days 10 and 20, and the earlier one is taken. An empty mask gives day 1.
  EXPECT_EQ(FirstDayOfMonth((1u << 9) | (1u << 19)), 10);
  EXPECT_EQ(FirstDayOfMonth(0), 1);
}

// --- 1.0 ---------------------------------------------------------------

TEST_F(ScheduleTest, WorkItemCarriesTheScheduleAndReplacesTheOldOne) {
  Windows7();
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtDaily, 0, 8, 0}, kProgram));
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtWeekly, 2 | 8, 14, 30}, kProgram));
  // One deletion after two switches: the first found nothing to replace, the second removed the
  // daily item. Work items have no folder, so the log holds the bare name.
  EXPECT_EQ(tasks->deleted, std::vector<std::wstring>{L"Hivewarden Schedule Task"});
  const JobWorkItem& job = tasks->jobs.at(L"Hivewarden Schedule Task");
  EXPECT_EQ(job.application, kProgram);
  EXPECT_EQ(job.parameters, L"-a");
  EXPECT_EQ(job.comment, L"Create by Hivewarden.");
  EXPECT_EQ(job.workingDirectory, L"C:\\Program Files\\Hivewarden\\");
  // The name comes from the fake accounts port set in SetUp.
  EXPECT_EQ(job.account, L"Anna");
  EXPECT_EQ(job.flags, 8192u);
  EXPECT_EQ(job.trigger.type, kJobTriggerWeekly);
  EXPECT_EQ(job.trigger.weeksInterval, 1);
  EXPECT_EQ(job.trigger.daysOfTheWeek, 10);
  EXPECT_EQ(job.trigger.startHour, 14);
  EXPECT_EQ(job.trigger.startMinute, 30);
  EXPECT_TRUE(tasks->tasks.empty());   // the 2.0 service is not used
  EXPECT_TRUE(SwitchSchedule(false, TSchedule{}, kProgram));
  EXPECT_FALSE(ScheduleExists());
}

TEST_F(ScheduleTest, WorkItemTriggerByRunType) {
  // A fixed day makes the date fields predictable; a leap day also shows that it is carried over
  // unchanged.
  const TDateTime day = EncodeDateTime(2024, 2, 29);
  struct Case {
    TRunType run;
    std::uint32_t days;
    // The whole trigger is compared, so fields that a type does not use must be 0. Bit 29 of the
    // monthly mask stands for day 30.
    JobTrigger want;
  } cases[] = {
      {rtDaily, 0, {2024, 2, 29, 6, 45, kJobTriggerDaily, 1, 0, 0, 0, 0}},
      {rtWeekly, 64, {2024, 2, 29, 6, 45, kJobTriggerWeekly, 0, 1, 64, 0, 0}},
      {rtMonthly, 1u << 29, {2024, 2, 29, 6, 45, kJobTriggerMonthlyDate, 0, 0, 0, 1u << 29, 0xFFF}},
      {rtIdle, 0, {2024, 2, 29, 6, 45, kJobTriggerOnIdle, 0, 0, 0, 0, 0}},
      {rtLogin, 0, {2024, 2, 29, 6, 45, kJobTriggerAtLogon, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeJobWorkItem(TSchedule{c.run, c.days, 6, 45}, kProgram, L"Anna", day).trigger, c.want) << c.run;
}

TEST_F(ScheduleTest, WorkItemThatCannotBeMadeIsAFailureAndTheOldOneIsGone) {
  Windows7();
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtDaily, 0, 8, 0}, kProgram));
  // A nonzero result makes the fake refuse the new item. The old one is deleted before the new one
  // is created, so a failure leaves no schedule at all.
  tasks->createJobResult = 1;
  EXPECT_FALSE(SwitchSchedule(true, TSchedule{rtDaily, 0, 9, 0}, kProgram));
  EXPECT_FALSE(ScheduleExists());
}

// --- The next-run text ------------------------------------------------------

TEST_F(ScheduleTest, NextRunTextOnTheTaskService) {
  EXPECT_EQ(NextRunText(), L"");   // no task
  struct Case {
    TRunType run;
    // The schedule is set to 03:04 but the text says 14:30: for timed tasks it shows the next run
    // that the service reports, not the schedule's own time. Idle and logon have no such time and
    // get fixed words.
    const wchar_t* text;
  } cases[] = {{rtIdle, L"Idle"}, {rtLogin, L"When login"}, {rtWeekly, L"1/7/2030 14:30"}, {rtDaily, L"1/7/2030 14:30"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SwitchSchedule(true, TSchedule{c.run, 2, 3, 4}, kProgram));
    EXPECT_EQ(NextRunText(), c.text) << c.run;
  }
}

TEST_F(ScheduleTest, NextRunTextOfAWorkItem) {
  Windows7();
  EXPECT_EQ(NextRunText(), L"");
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtIdle, 0, 3, 4}, kProgram));
  EXPECT_EQ(NextRunText(), L"Idle");
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtLogin, 0, 3, 4}, kProgram));
  EXPECT_EQ(NextRunText(), L"When login");
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtDaily, 0, 3, 4}, kProgram));
  // The date depends on the day the test runs, so only the time is compared. Here it does follow
  // the schedule, with 3 and 4 padded to 03:04.
  EXPECT_TRUE(NextRunText().ends_with(L" 03:04")) << NextRunText();
}

}  // namespace
}  // namespace hw
