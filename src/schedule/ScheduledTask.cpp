/*
 * Turns the user's schedule on or off, tells whether it exists and words its next run. From
 * Windows 10 on it works with 2.0 tasks, below that with a 1.0 job, and UsesTaskService makes that
 * choice for each public entry. A 2.0 registration that fails is tried again through the
 * schtasks.exe command line. The 2.0 calls need InitTaskService first, which connects once per
 * installed port and keeps the answer in two globals.
 */
#include "schedule/ScheduledTask.h"

#include <cstdio>

#include "registry/AccountsPort.h"
#include "shell/FileSystemPort.h"
#include "shell/Language.h"
#include "shell/Processes.h"
#include "shell/SystemPort.h"
#include "shell/WinVersion.h"

namespace hw {
namespace {

std::wstring TwoDigits(int v) {
  wchar_t b[8];
  std::swprintf(b, 8, L"%02d", v);
  return b;
}

std::wstring TimeText(int hour, int minute, bool seconds) {
  std::wstring t = TwoDigits(hour) + L":" + TwoDigits(minute);
  if (seconds) t += L":00";
  return t;
}

void Today(TDateTime now, int& y, int& m, int& d) {
  int h, n, s, ms;
  DecodeDateTime(now, y, m, d, h, n, s, ms);
}

// One argument as the C runtime's command-line parser reads it back:
// quotes escaped, backslashes before a quote doubled.
std::wstring QuoteArgument(std::wstring_view text) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : text) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    if (c == L'"') {
      // A run of n backslashes before a quote becomes 2n + 1: n for the pairs that read back as
      // themselves and one that escapes the quote. One backslash and a quote thus come out as
      // three backslashes and a quote.
      out.append(slashes * 2 + 1, L'\\');
    } else {
      out.append(slashes, L'\\');
    }
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  out += L'"';
  return out;
}

// Rejects empty text, quotes and control characters. SchtasksCommandLine puts the program path
// between plain quotes, so a quote inside it would end the path early.
bool SafeForCommand(std::wstring_view text) {
  for (wchar_t c : text)
    if (c == L'"' || c < 0x20) return false;
  return !text.empty();
}

// The process keeps the answer for the installed port; a new port (a test,
// the entry point) connects anew.
std::uint64_t gConnectedGeneration = 0;
bool gConnected = false;

}  // namespace

std::uint32_t EnsureScheduleService() { return TaskScheduler().EnsureService(); }

bool InitTaskService() {
  TaskSchedulerPort& port = TaskScheduler();
  if (gConnectedGeneration != TaskSchedulerGeneration()) {
    port.EnsureService();   // a stopped service shows as a failed connection below
    gConnected = port.Connect();
    // The generation is stored after a failed connection too, so the failure is remembered and
    // later calls do not try again until another port is installed.
    gConnectedGeneration = TaskSchedulerGeneration();
  }
  return gConnected;
}

// Compares names exactly, case included. A folder whose names cannot be listed answers false, the
// same as a missing task.
bool TaskExists(std::wstring_view name, std::wstring_view folder) {
  std::vector<std::wstring> names;
  if (!TaskScheduler().TaskNames(folder.empty() ? kRootTaskFolder : folder, names)) return false;
  for (const auto& n : names)
    if (n == name) return true;
  return false;
}

// Success means that the task is no longer listed afterwards, so a task that was not there counts
// as deleted. The port's own answer is ignored in favour of the second look.
bool DeleteTask(std::wstring_view name, std::wstring_view folder) {
  if (folder.empty()) folder = kRootTaskFolder;
  if (!TaskExists(name, folder)) return true;
  TaskScheduler().DeleteTask(folder, name);
  return !TaskExists(name, folder);
}

// Only the date part of `day` is used; the time comes from hour and minute. 7 January 2030 with 9
// and 5 gives "2030-01-07T09:05:00".
std::wstring StartBoundary(TDateTime day, int hour, int minute) {
  int y, m, d;
  Today(day, y, m, d);
  wchar_t b[16];
  std::swprintf(b, 16, L"%04d-%02d-%02d", y, m, d);
  return std::wstring(b) + L"T" + TimeText(hour, minute, true);
}

TaskDefinition2 MakeTaskDefinition(std::wstring_view description, std::wstring_view programPath,
                                   std::wstring_view author, TDateTime today, int hour, int minute,
                                   std::uint32_t daysOfMonth, int daysOfWeek, std::wstring_view repetition,
                                   int triggerType, std::wstring_view arguments) {
  TaskDefinition2 def;
  def.author = author;
  def.description = description;
  def.path = programPath;
  std::wstring folder = ExtractFilePath(programPath);
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  def.workingDirectory = folder;
  def.arguments = arguments;
  def.triggerType = triggerType;
  def.triggerId = L"trigger1";
  def.startBoundary = StartBoundary(today, hour, minute);
  // Each trigger type takes only its own fields, so callers may pass both day masks at once. The
  // repetition goes to daily tasks alone, and idle and logon tasks need nothing more.
  if (triggerType == kTriggerDaily) {
    def.daysInterval = 1;
    def.repetitionInterval = repetition;
  } else if (triggerType == kTriggerWeekly) {
    def.daysOfWeek = daysOfWeek;
  } else if (triggerType == kTriggerMonthly) {
    def.daysOfMonth = daysOfMonth;
  }
  return def;
}

bool RegisterScheduledTask(std::wstring_view name, std::wstring_view description, std::wstring_view programPath,
                           std::wstring_view folder, std::wstring_view author, int hour, int minute,
                           std::uint32_t daysOfMonth, int daysOfWeek, std::wstring_view repetition,
                           int triggerType, std::wstring_view arguments) {
  // A failed connection and a refused registration both fall through to the schtasks route below.
  if (InitTaskService()) {
    const TaskDefinition2 def = MakeTaskDefinition(description, programPath, author, NowLocal(), hour, minute,
                                                   daysOfMonth, daysOfWeek, repetition, triggerType, arguments);
    if (TaskScheduler().RegisterTask(folder.empty() ? kRootTaskFolder : folder, name, def)) return true;
  }
  TSchtasksKind kind;
  switch (triggerType) {
    case kTriggerDaily: kind = skDaily; break;
    case kTriggerWeekly: kind = skWeekly; break;
    case kTriggerMonthly: kind = skMonthly; break;
    case kTriggerIdle: kind = skIdle; break;
    case kTriggerLogon: kind = skLogon; break;
    default: return false;
  }
  // The command line built here names a single day, so the masks are cut down to one. Days 2 and 5
  // of the month, mask 18, give day 2.
  return CreateTaskBySchtasks(name, programPath, arguments, hour, minute, FirstDayOfMonth(daysOfMonth),
                              WeekdayIndexOfDays(daysOfWeek), kind);
}

// Maps a mask with Sunday as bit 0 to an index with Monday as 0, the order of kDays in
// SchtasksCommandLine. Thursday is 16 and gives 3. Zero or several days at once give 0, Monday.
int WeekdayIndexOfDays(int daysOfWeek) {
  switch (daysOfWeek) {
    case 1: return 6;
    case 2: return 0;
    case 4: return 1;
    case 8: return 2;
    case 16: return 3;
    case 32: return 4;
    case 64: return 5;
    default: return 0;
  }
}

// The lowest set bit wins, bit 0 being day 1: mask 0x4000 gives 15. Bit 31 is not looked at, and a
// mask without a day gives 1.
int FirstDayOfMonth(std::uint32_t days) {
  for (int n = 1; n <= 31; ++n)
    if (days & (1u << (n - 1))) return n;
  return 1;
}

std::wstring SchtasksCommandLine(std::wstring_view systemFolder, std::wstring_view name,
                                 std::wstring_view programPath, std::wstring_view arguments, int hour, int minute,
                                 int dayOfMonth, int weekdayIndex, TSchtasksKind kind) {
  // An empty result means that no command could be built; CreateTaskBySchtasks then runs nothing.
  if (!SafeForCommand(programPath) || !SafeForCommand(name) || systemFolder.empty()) return {};
  static constexpr const wchar_t* kDays[] = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};
  std::wstring tool = std::wstring(systemFolder);
  if (tool.back() != L'\\') tool += L'\\';
  tool += L"schtasks.exe";
  // The action is quoted twice. These inner quotes keep a path with spaces apart from its
  // arguments when the task runs; QuoteArgument later escapes them so that schtasks receives the
  // whole action as one /tr value.
  std::wstring action = L"\"" + std::wstring(programPath) + L"\"";
  if (!arguments.empty()) action += L" " + std::wstring(arguments);
  std::wstring cmd = QuoteArgument(tool) + L" /create /tn " + QuoteArgument(name) + L" /tr " +
                     QuoteArgument(action) + L" /RL HIGHEST";
  // Weekly and monthly tasks carry the chosen time too: without /st the
  // tool starts them at the time of registration.
  const std::wstring at = L" /st " + TimeText(hour, minute, true);
  switch (kind) {
    // Idle and logon tasks have no clock time, so they go without /st. The /i value is the idle
    // time in minutes.
    case skIdle: cmd += L" /sc onidle /i 10"; break;
    case skLogon: cmd += L" /sc onlogon"; break;
    case skDaily: cmd += L" /sc daily" + at; break;
    case skMonthly: cmd += L" /sc monthly /mo 1 /d " + std::to_wstring(dayOfMonth) + at; break;
    case skWeekly:
      // An index outside 0 to 6 falls back to Monday instead of reading past the table.
      cmd += L" /sc weekly /d " + std::wstring(kDays[weekdayIndex >= 0 && weekdayIndex < 7 ? weekdayIndex : 0]) + at;
      break;
  }
  return cmd;
}

bool CreateTaskBySchtasks(std::wstring_view name, std::wstring_view programPath, std::wstring_view arguments,
                          int hour, int minute, int dayOfMonth, int weekdayIndex, TSchtasksKind kind) {
  const std::wstring cmd = SchtasksCommandLine(System().SystemFolder(), name, programPath, arguments, hour, minute,
                                               dayOfMonth, weekdayIndex, kind);
  if (cmd.empty()) return false;
  RunHiddenPumping(cmd);
  // The result rests on the task being listed in the root folder, where a plain /tn name puts it,
  // not on what the tool returned.
  return TaskExists(name, kRootTaskFolder);
}

JobWorkItem MakeJobWorkItem(const TSchedule& schedule, std::wstring_view programPath, std::wstring_view account,
                            TDateTime today) {
  JobWorkItem item;
  item.name = kScheduleTaskName;
  item.application = programPath;
  item.parameters = kScheduleArguments;
  item.comment = kScheduleTaskDescription;
  item.workingDirectory = ExtractFilePath(programPath);
  item.account = account;
  item.flags = kJobFlagRunOnlyIfLoggedOn;
  JobTrigger& t = item.trigger;
  Today(today, t.beginYear, t.beginMonth, t.beginDay);
  t.startHour = schedule.hour;
  t.startMinute = schedule.minute;
  switch (schedule.runType) {
    case rtDaily:
      t.type = kJobTriggerDaily;
      t.daysInterval = 1;
      break;
    case rtWeekly:
      t.type = kJobTriggerWeekly;
      t.weeksInterval = 1;
      // Keeps the seven weekday bits, since the same field holds up to 31 month days for a monthly
      // schedule.
      t.daysOfTheWeek = static_cast<std::uint16_t>(schedule.days & 0x7F);
      break;
    case rtMonthly:
      t.type = kJobTriggerMonthlyDate;
      t.days = schedule.days;
      // Twelve set bits, one for each month.
      t.months = 0xFFF;
      break;
    case rtIdle: t.type = kJobTriggerOnIdle; break;
    case rtLogin: t.type = kJobTriggerAtLogon; break;
  }
  return item;
}

// A null schedule means switching off, and success is then that no job is left. Otherwise the old
// job is removed before the new one is created, so a failed creation leaves none.
bool CreateJobTask(const TSchedule* schedule, std::wstring_view programPath) {
  TaskSchedulerPort& port = TaskScheduler();
  port.EnsureService();
  if (port.JobExists(kScheduleTaskName)) port.DeleteJob(kScheduleTaskName);
  if (!schedule) return !port.JobExists(kScheduleTaskName);
  return port.CreateJob(MakeJobWorkItem(*schedule, programPath, Accounts().UserName(), NowLocal())) == 0;
}

bool UsesTaskService() { return IsWinVersionAtLeast(10, 0, 0); }

bool SwitchSchedule(bool on, const TSchedule& s, std::wstring_view programPath) {
  if (!UsesTaskService()) return CreateJobTask(on ? &s : nullptr, programPath);
  if (!on) {
    // Connects the port so that DeleteTask can list and remove the task. The outcome shows in
    // DeleteTask's answer.
    InitTaskService();
    return DeleteTask(kScheduleTaskName, kRootTaskFolder);
  }
  int trigger = kTriggerDaily;
  switch (s.runType) {
    case rtDaily: trigger = kTriggerDaily; break;
    case rtWeekly: trigger = kTriggerWeekly; break;
    case rtMonthly: trigger = kTriggerMonthly; break;
    case rtIdle: trigger = kTriggerIdle; break;
    case rtLogin: trigger = kTriggerLogon; break;
  }
  // The one day mask is passed both as month days and as weekdays; the trigger type decides which
  // of them is read.
  return RegisterScheduledTask(kScheduleTaskName, kScheduleTaskDescription, programPath, kRootTaskFolder,
                               kScheduleTaskAuthor, s.hour, s.minute, s.days, static_cast<int>(s.days), L"",
                               trigger, kScheduleArguments);
}

bool ScheduleExists() {
  if (!UsesTaskService()) return TaskScheduler().JobExists(kScheduleTaskName);
  InitTaskService();
  return TaskExists(kScheduleTaskName, kRootTaskFolder);
}

// Gives an empty text when there is no schedule or it cannot be read. A dated run reads as the
// port's short date and the time without seconds, such as "1/7/2030 14:30".
std::wstring NextRunText() {
  TaskSchedulerPort& port = TaskScheduler();
  auto dateAndTime = [&port](const TaskTime& t) {
    return port.ShortDate(t) + L" " + TimeText(t.hour, t.minute, false);
  };
  if (UsesTaskService()) {
    InitTaskService();
    int type = 0;
    bool hasNext = false;
    TaskTime next;
    if (!TaskExists(kScheduleTaskName, kRootTaskFolder) ||
        !port.TaskRunInfo(kScheduleTaskName, type, hasNext, next))
      return {};
    // Event triggers are told by their type before hasNext is looked at, since they start on an
    // event and not at a date.
    if (type == kTriggerIdle) return Translate(kTextRunIdle);
    if (type == kTriggerLogon) return Translate(kTextRunLogin);
    return hasNext ? dateAndTime(next) : std::wstring();
  }
  JobInfo info;
  if (!port.ReadJob(kScheduleTaskName, info)) return {};
  // For a job a known next run comes first, then the logon trigger; whatever is left gets the idle
  // text.
  if (info.hasNextRun) return dateAndTime(info.nextRun);
  if (info.hasTrigger && info.trigger.type == kJobTriggerAtLogon) return Translate(kTextRunLogin);
  return Translate(kTextRunIdle);
}

}  // namespace hw
