// The 1.0 half of the task scheduler adapter: ".job" work items.
#include <windows.h>
#include <mstask.h>

#include "schedule/win32/Win32TaskScheduler.h"
#include "schedule/win32/ComRef.h"

namespace hw {
namespace {


// The struct starts zeroed and the type-specific data is a union, so just the member that belongs
// to the type is written; idle and logon leave it zero. Day bits pass unchanged: day 15 of a
// monthly trigger is bit 14, 0x4000.
TASK_TRIGGER ToTaskTrigger(const JobTrigger& t) {
  TASK_TRIGGER out{};
  out.cbTriggerSize = sizeof(TASK_TRIGGER);
  out.wBeginYear = static_cast<WORD>(t.beginYear);
  out.wBeginMonth = static_cast<WORD>(t.beginMonth);
  out.wBeginDay = static_cast<WORD>(t.beginDay);
  out.wStartHour = static_cast<WORD>(t.startHour);
  out.wStartMinute = static_cast<WORD>(t.startMinute);
  out.TriggerType = static_cast<TASK_TRIGGER_TYPE>(t.type);
  switch (t.type) {
    case TASK_TIME_TRIGGER_DAILY: out.Type.Daily.DaysInterval = static_cast<WORD>(t.daysInterval); break;
    case TASK_TIME_TRIGGER_WEEKLY:
      out.Type.Weekly.WeeksInterval = static_cast<WORD>(t.weeksInterval);
      out.Type.Weekly.rgfDaysOfTheWeek = t.daysOfTheWeek;
      break;
    case TASK_TIME_TRIGGER_MONTHLYDATE:
      out.Type.MonthlyDate.rgfDays = t.days;
      out.Type.MonthlyDate.rgfMonths = t.months;
      break;
    default: break;
  }
  return out;
}

// The way back from ToTaskTrigger. The type decides which union member is read, since the others
// would show the same bytes under a wrong meaning; fields of other types keep their zero.
JobTrigger FromTaskTrigger(const TASK_TRIGGER& t) {
  JobTrigger out;
  out.beginYear = t.wBeginYear;
  out.beginMonth = t.wBeginMonth;
  out.beginDay = t.wBeginDay;
  out.startHour = t.wStartHour;
  out.startMinute = t.wStartMinute;
  out.type = t.TriggerType;
  switch (t.TriggerType) {
    case TASK_TIME_TRIGGER_DAILY: out.daysInterval = t.Type.Daily.DaysInterval; break;
    case TASK_TIME_TRIGGER_WEEKLY:
      out.weeksInterval = t.Type.Weekly.WeeksInterval;
      out.daysOfTheWeek = t.Type.Weekly.rgfDaysOfTheWeek;
      break;
    case TASK_TIME_TRIGGER_MONTHLYDATE:
      out.days = t.Type.MonthlyDate.rgfDays;
      out.months = t.Type.MonthlyDate.rgfMonths;
      break;
    default: break;
  }
  return out;
}

// Takes over a string the task object allocated: copies it, then frees it, so the caller's pointer
// is dead afterwards. Null gives an empty text.
std::wstring Text(LPWSTR s) {
  std::wstring out = s ? s : L"";
  CoTaskMemFree(s);
  return out;
}

}  // namespace

// Made on first use and kept. A failure leaves fJobs null, so the next call tries again. The
// pointer is lent: the destructor releases it, callers must not.
ITaskScheduler* Win32TaskScheduler::Jobs() {
  if (fJobs) return fJobs;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);   // an apartment already chosen keeps its model
  if (FAILED(CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                              reinterpret_cast<void**>(&fJobs))))
    fJobs = nullptr;
  return fJobs;
}

// Asks by activating the item, so false can also mean that the 1.0 scheduler object could not be
// made.
bool Win32TaskScheduler::JobExists(std::wstring_view name) {
  ITaskScheduler* jobs = Jobs();
  if (!jobs) return false;
  ComRef<ITask> task;
  return SUCCEEDED(jobs->Activate(std::wstring(name).c_str(), IID_ITask, task.Out())) && task;
}

bool Win32TaskScheduler::DeleteJob(std::wstring_view name) {
  ITaskScheduler* jobs = Jobs();
  if (!jobs) return false;
  const std::wstring n(name);
  // The scheduler service reads a work item just saved; until it has, the
  // file is shared and cannot be deleted.
  for (int attempt = 0;; ++attempt) {
    const HRESULT hr = jobs->Delete(n.c_str());
    if (SUCCEEDED(hr)) return true;
    // Only a sharing violation is worth waiting for; a missing item, for one, ends the loop at
    // once. Attempts run from 0 to 30: 31 tries with 30 pauses of 100 ms, so the calling thread
    // sleeps about three seconds at most.
    if (hr != HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) || attempt == 30) return false;
    Sleep(100);
  }
}

// The new item lives in memory until the Save at the end; an earlier return just releases it and
// leaves no file behind.
int Win32TaskScheduler::CreateJob(const JobWorkItem& item) {
  ITaskScheduler* jobs = Jobs();
  if (!jobs) return 1;
  ComRef<ITask> task;
  if (FAILED(jobs->NewWorkItem(item.name.c_str(), CLSID_CTask, IID_ITask, task.Out())) || !task) return 1;
  if (FAILED(task->SetApplicationName(item.application.c_str())) ||
      FAILED(task->SetParameters(item.parameters.c_str())) || FAILED(task->SetComment(item.comment.c_str())) ||
      FAILED(task->SetWorkingDirectory(item.workingDirectory.c_str())) || FAILED(task->SetFlags(item.flags)))
    return 1;
  // No password: the item runs only while the user is logged on.
  task->SetAccountInformation(item.account.c_str(), nullptr);

  WORD index = 0;
  ComRef<ITaskTrigger> trigger;
  TASK_TRIGGER t = ToTaskTrigger(item.trigger);
  if (FAILED(task->CreateTrigger(&index, &trigger.p)) || !trigger || FAILED(trigger->SetTrigger(&t))) return 2;
  // A null file name saves under the name given to NewWorkItem.
  ComRef<IPersistFile> file;
  if (FAILED(task->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) || !file ||
      FAILED(file->Save(nullptr, TRUE)))
    return 2;
  return 0;
}

// Clears info first, so nothing from an earlier read survives a failure. True says only that the
// item could be activated; a text, trigger or next run that cannot be read keeps its default.
bool Win32TaskScheduler::ReadJob(std::wstring_view name, JobInfo& info) {
  info = JobInfo{};
  ITaskScheduler* jobs = Jobs();
  if (!jobs) return false;
  ComRef<ITask> task;
  if (FAILED(jobs->Activate(std::wstring(name).c_str(), IID_ITask, task.Out())) || !task) return false;
  LPWSTR s = nullptr;
  if (SUCCEEDED(task->GetApplicationName(&s))) info.application = Text(s);
  // Text has freed the previous buffer, so the pointer is cleared before it is passed on again.
  s = nullptr;
  if (SUCCEEDED(task->GetParameters(&s))) info.parameters = Text(s);
  s = nullptr;
  if (SUCCEEDED(task->GetWorkingDirectory(&s))) info.workingDirectory = Text(s);
  WORD count = 0;
  ComRef<ITaskTrigger> trigger;
  TASK_TRIGGER t{};
  // GetTrigger expects the size to be set before the call.
  t.cbTriggerSize = sizeof(t);
  if (SUCCEEDED(task->GetTriggerCount(&count)) && count > 0 && SUCCEEDED(task->GetTrigger(0, &trigger.p)) &&
      trigger && SUCCEEDED(trigger->GetTrigger(&t))) {
    info.hasTrigger = true;
    info.trigger = FromTaskTrigger(t);
  }
  SYSTEMTIME next{};
  // S_OK only with a time; event triggers and no triggers give success codes without one.
  if (task->GetNextRunTime(&next) == S_OK) {
    info.hasNextRun = true;
    info.nextRun = TaskTime{next.wYear, next.wMonth, next.wDay, next.wHour, next.wMinute, next.wSecond};
  }
  return true;
}

}  // namespace hw
