// The page's road with the real adapters. The prefix reports Windows 7, so
// the schedule is a 1.0 work item in the Windows folder's "Tasks".
#include <windows.h>

#include <gtest/gtest.h>

#include "schedule/ScheduledTask.h"
#include "shell/win32/InstallWin32.h"

namespace hw {
namespace {

std::wstring JobFile() {
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  return std::wstring(windows) + L"\\Tasks\\Hivewarden Schedule Task.job";
}

bool FileThere(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(ScheduleOnWine, WeeklyMondayAndWednesdayAtHalfPastTwoThenOff) {
  InstallWin32Adapters();
  ASSERT_FALSE(UsesTaskService());
  const std::wstring program = L"C:\\Program Files\\Hivewarden\\hivewarden.exe";
  SwitchSchedule(false, TSchedule{}, program);

  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtDaily, 0, 6, 0}, program));
  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtWeekly, 2 | 8, 14, 30}, program));   // replaces the daily one
  EXPECT_TRUE(ScheduleExists());
  EXPECT_TRUE(FileThere(JobFile()));

  JobInfo info;
  ASSERT_TRUE(TaskScheduler().ReadJob(kScheduleTaskName, info));
  EXPECT_EQ(info.application, program);
  EXPECT_EQ(info.parameters, L"-a");
  EXPECT_EQ(info.workingDirectory, L"C:\\Program Files\\Hivewarden\\");
  EXPECT_EQ(info.trigger.type, kJobTriggerWeekly);
  EXPECT_EQ(info.trigger.daysOfTheWeek, 10);
  ASSERT_TRUE(info.hasNextRun);

  // The page shows the next run as the short date and "hh:mm".
  const std::wstring text = NextRunText();
  EXPECT_EQ(text, TaskScheduler().ShortDate(info.nextRun) + L" 14:30");
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(info.nextRun.year);
  st.wMonth = static_cast<WORD>(info.nextRun.month);
  st.wDay = static_cast<WORD>(info.nextRun.day);
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  FileTimeToSystemTime(&ft, &st);   // fills the weekday
  EXPECT_TRUE(st.wDayOfWeek == 1 || st.wDayOfWeek == 3) << st.wDayOfWeek;

  ASSERT_TRUE(SwitchSchedule(true, TSchedule{rtLogin, 0, 14, 30}, program));
  EXPECT_EQ(NextRunText(), L"When login");

  EXPECT_TRUE(SwitchSchedule(false, TSchedule{}, program));
  EXPECT_FALSE(ScheduleExists());
  EXPECT_FALSE(FileThere(JobFile()));
  EXPECT_EQ(NextRunText(), L"");
}

}  // namespace
}  // namespace hw
