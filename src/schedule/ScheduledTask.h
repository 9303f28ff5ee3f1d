#pragma once
// The scheduled task that starts the program with "-a": registered through
// the 2.0 task service on Windows 10 and later (the schtasks tool when that
// fails), as a 1.0 work item before; found, deleted and described by its
// next run.
//
// Threads: the UI thread only; the schtasks fallback blocks it (paint and
// sent messages are dispatched meanwhile).
#include <cstdint>
#include <string>
#include <string_view>

#include "schedule/TaskSchedulerPort.h"
#include "shell/DateTime.h"
#include "shell/LangText.h"

namespace hw {

inline constexpr std::wstring_view kScheduleTaskName = L"Hivewarden Schedule Task";
inline constexpr std::wstring_view kScheduleTaskDescription = L"Create by Hivewarden.";
inline constexpr std::wstring_view kScheduleTaskAuthor = L"Brennic Ltd.";
inline constexpr std::wstring_view kScheduleArguments = L"-a";
inline constexpr std::wstring_view kRootTaskFolder = L"\\";

inline constexpr TText kTextCannotCreateTask{L"Message", L"CannotCrTask", L"Can not create schedule task."};
inline constexpr TText kTextScheduleNextTime{L"Message", L"ScheduleNextTime", L"The next time:"};
inline constexpr TText kTextRunIdle{L"Message", L"Idle", L"Idle"};
inline constexpr TText kTextRunLogin{L"Message", L"Login", L"When login"};
// The run-type list, in the order of TRunType.
inline constexpr TText kRunTypeTexts[] = {
    {L"Message", L"Daily", L"Daily"},   {L"Message", L"Weekly", L"Weekly"}, {L"Message", L"Monthly", L"Monthly"},
    {L"Message", L"Idle", L"Idle"},     {L"Message", L"Login", L"When login"},
};

enum TRunType { rtDaily, rtWeekly, rtMonthly, rtIdle, rtLogin };

// The schedule chosen on the cleaner page. Weekly days: bit 0 Sunday ...
// bit 6 Saturday; monthly days: bit n-1 is day n.
struct TSchedule {
  TRunType runType = rtWeekly;
  std::uint32_t days = 0;
  int hour = 0, minute = 0;
};

// 2.0 trigger types.
inline constexpr int kTriggerDaily = 2, kTriggerWeekly = 3, kTriggerMonthly = 4, kTriggerIdle = 6,
                     kTriggerLogon = 9;
// 1.0 TASK_TRIGGER types and the work item's flag.
inline constexpr int kJobTriggerDaily = 1, kJobTriggerWeekly = 2, kJobTriggerMonthlyDate = 3, kJobTriggerOnIdle = 5,
                     kJobTriggerAtLogon = 7;
inline constexpr std::uint32_t kJobFlagRunOnlyIfLoggedOn = 8192;

enum TSchtasksKind { skDaily, skWeekly, skMonthly, skIdle, skLogon };

// 0, or the system error code of the service control manager.
std::uint32_t EnsureScheduleService();
// Once per installed scheduler port: the service, COM and the 2.0 root folder.
bool InitTaskService();

// Case-sensitive name match among the folder's tasks, hidden ones included.
bool TaskExists(std::wstring_view name, std::wstring_view folder = kRootTaskFolder);
// True when the task is gone afterwards (also when it never existed).
bool DeleteTask(std::wstring_view name, std::wstring_view folder = kRootTaskFolder);

// "yyyy-mm-ddThh:mm:ss" of the given day at that time.
std::wstring StartBoundary(TDateTime day, int hour, int minute);
// The 2.0 definition registered for the task (no service needed).
TaskDefinition2 MakeTaskDefinition(std::wstring_view description, std::wstring_view programPath,
                                   std::wstring_view author, TDateTime today, int hour, int minute,
                                   std::uint32_t daysOfMonth, int daysOfWeek, std::wstring_view repetition,
                                   int triggerType, std::wstring_view arguments);
// Registers through the 2.0 service; when that fails, through schtasks.
bool RegisterScheduledTask(std::wstring_view name, std::wstring_view description, std::wstring_view programPath,
                           std::wstring_view folder, std::wstring_view author, int hour, int minute,
                           std::uint32_t daysOfMonth, int daysOfWeek, std::wstring_view repetition,
                           int triggerType, std::wstring_view arguments);

// The weekday index (0 Monday ... 6 Sunday) of a one-day weekly bit set;
// any other set gives Monday.
int WeekdayIndexOfDays(int daysOfWeek);
// The first checked day of a monthly bit set (1 when none).
int FirstDayOfMonth(std::uint32_t days);
// The schtasks command line, started by full path from the system folder.
// The program path is quoted so that blanks or quotes in it cannot change
// the command; empty when it cannot be quoted safely (a double quote or a
// control character, which no Windows path holds).
std::wstring SchtasksCommandLine(std::wstring_view systemFolder, std::wstring_view name,
                                 std::wstring_view programPath, std::wstring_view arguments, int hour, int minute,
                                 int dayOfMonth, int weekdayIndex, TSchtasksKind kind);
// Runs it and answers TaskExists for the name in the root folder.
bool CreateTaskBySchtasks(std::wstring_view name, std::wstring_view programPath, std::wstring_view arguments,
                          int hour, int minute, int dayOfMonth, int weekdayIndex, TSchtasksKind kind);

// The 1.0 work item for this schedule, begun on `today`.
JobWorkItem MakeJobWorkItem(const TSchedule& schedule, std::wstring_view programPath, std::wstring_view account,
                            TDateTime today);
// Deletes the old work item; with a schedule, stores the new one. False
// when the new one cannot be stored.
bool CreateJobTask(const TSchedule* schedule, std::wstring_view programPath);

// The page's road: switch on registers (2.0 on Windows 10 and later, else
// 1.0), switch off deletes. False when switching on failed; the caller shows
// kTextCannotCreateTask.
bool UsesTaskService();
bool SwitchSchedule(bool on, const TSchedule& schedule, std::wstring_view programPath);
bool ScheduleExists();
// "Idle", "When login", or the next run as short date and "hh:mm"; empty
// when there is no task.
std::wstring NextRunText();

}  // namespace hw
