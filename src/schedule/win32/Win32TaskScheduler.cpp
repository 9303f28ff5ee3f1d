/*
 * Speaks to the service manager and, through COM, to the 2.0 task service. Connect sets fService
 * and fRoot together; the folder, registration and run-info calls rest on them and fail when they
 * are missing, as they do not connect by themselves. EnsureService needs neither. TaskNames,
 * DeleteTask and RegisterTask reach their folder through OpenFolder, and RegisterTask has
 * FillDefinition and then FillTrigger build the definition first. Interfaces got inside a call are
 * mostly held in ComRef, strings in Bstr, so early returns release them.
 */
#include "schedule/win32/Win32TaskScheduler.h"
#include "schedule/win32/ComRef.h"

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

// The weekly and monthly triggers' own properties, which MinGW's header
// leaves out (the first methods after ITrigger's, in vtable order).
struct IWeeklyTriggerDays : ITrigger {
  // Calls go by position in the vtable, so these two must stay the first after ITrigger's, getter
  // before setter.
  virtual HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* days) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short days) = 0;
};
struct IMonthlyTriggerDays : ITrigger {
  virtual HRESULT STDMETHODCALLTYPE get_DaysOfMonth(long* days) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DaysOfMonth(long days) = 0;
};
// FillTrigger queries with these. Each ID must belong to the interface whose layout is declared
// above, or the calls would land in the wrong slots.
static const IID kIidWeeklyTrigger = {0x5038fc98, 0x82ff, 0x436d, {0x87, 0x28, 0xa5, 0x12, 0xa5, 0x7c, 0x9d, 0xc1}};
static const IID kIidMonthlyTrigger = {0x97c45ef1, 0x6b02, 0x4a1a, {0x9c, 0x0e, 0x1e, 0xbf, 0xba, 0x15, 0x00, 0xac}};

namespace hw {
namespace {

// A BSTR for the length of one call.
class Bstr {
 public:
  // Copies by length, so the view need not end in a null character.
  explicit Bstr(std::wstring_view s) : f(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~Bstr() { SysFreeString(f); }
  // A copy would free the same string twice.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // Lends the pointer. A temporary Bstr in an argument lives until the whole call expression ends,
  // which is long enough for a callee that takes its own copy.
  operator BSTR() const { return f; }

 private:
  BSTR f;
};


// VT_EMPTY stands for an argument left out: in Connect that means the local computer and the
// current user.
VARIANT EmptyVariant() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

// Borrows the string, so the variant must not be cleared, and the Bstr behind it has to outlive
// the call.
VARIANT TextVariant(BSTR s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = s;
  return v;
}

// The trigger's type-specific fields; false when a setter fails.
bool FillTrigger(ITrigger* trigger, const TaskDefinition2& def) {
  trigger->put_Id(Bstr(def.triggerId));   // a label only; some versions lack it
  if (FAILED(trigger->put_StartBoundary(Bstr(def.startBoundary))) ||
      FAILED(trigger->put_Enabled(def.triggerEnabled ? VARIANT_TRUE : VARIANT_FALSE)))
    return false;
  switch (def.triggerType) {
    case TASK_TRIGGER_DAILY: {
      ComRef<IDailyTrigger> daily;
      // ComRef's own operator& gives the address of the pointer inside. It does not release a
      // pointer already held, so a ComRef should be filled only once.
      if (FAILED(trigger->QueryInterface(IID_IDailyTrigger, reinterpret_cast<void**>(&daily)))) return false;
      if (FAILED(daily->put_DaysInterval(static_cast<short>(def.daysInterval)))) return false;
      ComRef<IRepetitionPattern> rep;
      // The repetition is optional: when the pattern or its interval is refused, the trigger still
      // counts as filled.
      if (SUCCEEDED(daily->get_Repetition(&rep)) && rep) rep->put_Interval(Bstr(def.repetitionInterval));
      return true;
    }
    case TASK_TRIGGER_WEEKLY: {
      ComRef<IWeeklyTriggerDays> weekly;
      if (FAILED(trigger->QueryInterface(kIidWeeklyTrigger, reinterpret_cast<void**>(&weekly)))) return false;
      // Sunday is bit 0, so Tuesday and Thursday are 4 + 16 = 20.
      return SUCCEEDED(weekly->put_DaysOfWeek(static_cast<short>(def.daysOfWeek)));
    }
    case TASK_TRIGGER_MONTHLY: {
      ComRef<IMonthlyTriggerDays> monthly;
      if (FAILED(trigger->QueryInterface(kIidMonthlyTrigger, reinterpret_cast<void**>(&monthly)))) return false;
      // Bit n-1 is day n: days 1 and 15 give 0x4001. Day 31 is bit 30, which still fits a positive
      // 32-bit long.
      return SUCCEEDED(monthly->put_DaysOfMonth(static_cast<long>(def.daysOfMonth)));
    }
    default:
      return true;   // idle and logon take nothing more
  }
}

// Author, description, action and trigger are required, and a failure there gives false. The run
// level and the single settings are best effort: a refused one keeps the service's default and the
// registration goes on.
bool FillDefinition(ITaskDefinition* task, const TaskDefinition2& def) {
  ComRef<IRegistrationInfo> info;
  if (FAILED(task->get_RegistrationInfo(&info)) || !info) return false;
  if (FAILED(info->put_Author(Bstr(def.author))) || FAILED(info->put_Description(Bstr(def.description))))
    return false;

  ComRef<IPrincipal> principal;
  if (SUCCEEDED(task->get_Principal(&principal)) && principal)
    principal->put_RunLevel(def.runLevelHighest ? TASK_RUNLEVEL_HIGHEST : TASK_RUNLEVEL_LUA);

  ComRef<ITaskSettings> settings;
  if (FAILED(task->get_Settings(&settings)) || !settings) return false;
  // VARIANT_TRUE is -1, not 1, so a bool must not be passed as it is.
  auto b = [](bool v) { return v ? VARIANT_TRUE : VARIANT_FALSE; };
  settings->put_AllowDemandStart(b(def.allowDemandStart));
  settings->put_Enabled(b(def.enabled));
  settings->put_Hidden(b(def.hidden));
  settings->put_StartWhenAvailable(b(def.startWhenAvailable));
  settings->put_DisallowStartIfOnBatteries(b(def.disallowStartIfOnBatteries));
  settings->put_StopIfGoingOnBatteries(b(def.stopIfGoingOnBatteries));
  settings->put_AllowHardTerminate(b(def.allowHardTerminate));
  // The definition's default, PT0S, means no limit, so a long run is not ended by the service.
  settings->put_ExecutionTimeLimit(Bstr(def.executionTimeLimit));

  ComRef<IActionCollection> actions;
  ComRef<IAction> action;
  ComRef<IExecAction> exec;
  if (FAILED(task->get_Actions(&actions)) || !actions || FAILED(actions->Create(TASK_ACTION_EXEC, &action)) ||
      !action || FAILED(action->QueryInterface(IID_IExecAction, reinterpret_cast<void**>(&exec))))
    return false;
  if (FAILED(exec->put_Path(Bstr(def.path))) || FAILED(exec->put_WorkingDirectory(Bstr(def.workingDirectory))) ||
      FAILED(exec->put_Arguments(Bstr(def.arguments))))
    return false;

  ComRef<ITriggerCollection> triggers;
  ComRef<ITrigger> trigger;
  // The type given here decides which interface the new trigger answers to; FillTrigger switches
  // on the same field and would fail its query if the two differed.
  if (FAILED(task->get_Triggers(&triggers)) || !triggers ||
      FAILED(triggers->Create(static_cast<TASK_TRIGGER_TYPE2>(def.triggerType), &trigger)) || !trigger)
    return false;
  return FillTrigger(trigger.p, def);
}

// Drops the weekday and the milliseconds, which TaskTime does not hold.
TaskTime FromSystemTime(const SYSTEMTIME& st) {
  return TaskTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

}  // namespace

Win32TaskScheduler::~Win32TaskScheduler() {
  if (fRoot) fRoot->Release();
  if (fService) fService->Release();
  // Release sits in IUnknown's part of each COM interface, so this needs no definition of the 1.0
  // interface.
  if (fJobs) reinterpret_cast<IUnknown*>(fJobs)->Release();
}

// Each error code is read before the handles are closed, as closing could change it. 0 means
// running or start accepted; the service may still be starting when this returns.
std::uint32_t Win32TaskScheduler::EnsureService() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return GetLastError();
  std::uint32_t result = 0;
  SC_HANDLE service = OpenServiceW(manager, L"Schedule", SERVICE_START | SERVICE_QUERY_STATUS);
  if (!service) {
    result = GetLastError();
  } else {
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service, &status)) {
      result = GetLastError();
    } else if (status.dwCurrentState != SERVICE_RUNNING) {
      // A service host that loads slowly misses the manager's start time-out
      // (1053) and is stopped again; a second start usually finds it quicker.
      for (int attempt = 0; attempt < 3; ++attempt) {
        result = StartServiceW(service, 0, nullptr) ? 0 : GetLastError();
        // The service can start between the query and this call, or be starting already; both
        // count as success.
        if (result == ERROR_SERVICE_ALREADY_RUNNING) result = 0;
        // Only the time-out is tried again: 1053, 1053, success returns 0, while three time-outs
        // return 1053.
        if (result != ERROR_SERVICE_REQUEST_TIMEOUT) break;
      }
    }
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return result;
}

// Works on local pointers until both objects are held, so the members are either both set or both
// null, and a failed call can simply be repeated.
bool Win32TaskScheduler::Connect() {
  if (fService && fRoot) return true;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);   // an apartment already chosen keeps its model
  ITaskService* service = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                              reinterpret_cast<void**>(&service))))
    return false;
  ITaskFolder* root = nullptr;
  if (FAILED(service->Connect(EmptyVariant(), EmptyVariant(), EmptyVariant(), EmptyVariant())) ||
      FAILED(service->GetFolder(Bstr(L"\\"), &root)) || !root) {
    service->Release();
    return false;
  }
  fService = service;
  fRoot = root;
  return true;
}

// The caller owns one reference to the result and releases it, hence the AddRef on the shared
// root. Lookups pass create as false, so that asking about a folder never makes one.
ITaskFolder* Win32TaskScheduler::OpenFolder(std::wstring_view folder, bool create) {
  if (!fService || !fRoot) return nullptr;
  if (folder.empty() || folder == L"\\") {
    fRoot->AddRef();
    return fRoot;
  }
  ITaskFolder* f = nullptr;
  if (SUCCEEDED(fService->GetFolder(Bstr(folder), &f)) && f) return f;
  if (!create) return nullptr;
  if (FAILED(fRoot->CreateFolder(Bstr(folder), EmptyVariant(), &f))) return nullptr;
  return f;
}

// An empty folder gives true with no names; false means it could not be opened or listed. A task
// that cannot be read is skipped, so the list may be shorter than the folder.
bool Win32TaskScheduler::TaskNames(std::wstring_view folder, std::vector<std::wstring>& names) {
  names.clear();
  ComRef<ITaskFolder> f;
  f.p = OpenFolder(folder, false);
  if (!f) return false;
  ComRef<IRegisteredTaskCollection> tasks;
  if (FAILED(f->GetTasks(TASK_ENUM_HIDDEN, &tasks)) || !tasks) return false;
  auto add = [&names](IRegisteredTask* task) {
    BSTR name = nullptr;
    if (SUCCEEDED(task->get_Name(&name)) && name) names.emplace_back(name, SysStringLen(name));
    // Freeing a null BSTR does nothing, so this also serves a failed get_Name.
    SysFreeString(name);
  };
  LONG count = 0;
  if (SUCCEEDED(tasks->get_Count(&count))) {
    for (LONG i = 1; i <= count; ++i) {   // the collection counts from 1
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_I4;
      index.lVal = i;
      ComRef<IRegisteredTask> task;
      if (SUCCEEDED(tasks->get_Item(index, &task)) && task) add(task.p);
    }
    return true;
  }
  // Some versions count nothing; their enumerator still walks the tasks.
  ComRef<IUnknown> unknown;
  ComRef<IEnumVARIANT> items;
  if (FAILED(tasks->get__NewEnum(&unknown)) || !unknown ||
      FAILED(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items))) || !items)
    return false;
  VARIANT v;
  VariantInit(&v);
  while (items->Next(1, &v, nullptr) == S_OK) {
    ComRef<IRegisteredTask> task;
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal &&
        SUCCEEDED(v.punkVal->QueryInterface(IID_IRegisteredTask, reinterpret_cast<void**>(&task))) && task)
      add(task.p);
    // Releases the item's reference and empties the variant for the next round; the ComRef holds a
    // reference of its own.
    VariantClear(&v);
  }
  return true;
}

bool Win32TaskScheduler::DeleteTask(std::wstring_view folder, std::wstring_view name) {
  ComRef<ITaskFolder> f;
  f.p = OpenFolder(folder, false);
  if (!f) return false;
  // As with work items, the service may still be reading a task just
  // registered; its file cannot be deleted until then.
  for (int attempt = 0;; ++attempt) {
    const HRESULT hr = f->DeleteTask(Bstr(name), 0);
    if (SUCCEEDED(hr)) return true;
    // The same bounds as in DeleteJob: 31 tries and about three seconds of sleep at most; any
    // other error, such as an unknown name, returns at once.
    if (hr != HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) || attempt == 30) return false;
    Sleep(100);
  }
}

bool Win32TaskScheduler::RegisterTask(std::wstring_view folder, std::wstring_view name, const TaskDefinition2& def) {
  if (!fService) return false;
  ComRef<ITaskDefinition> task;
  // The definition is completed before the folder is opened, so one that cannot be filled leaves
  // no new folder behind.
  if (FAILED(fService->NewTask(0, &task)) || !task || !FillDefinition(task.p, def)) return false;
  ComRef<ITaskFolder> f;
  f.p = OpenFolder(folder, true);
  if (!f) return false;
  Bstr empty(L"");
  ComRef<IRegisteredTask> registered;
  // An existing task of that name is replaced. The interactive token needs no stored password, but
  // the task runs only while the user is logged on.
  const HRESULT hr = f->RegisterTaskDefinition(Bstr(name), task.p, TASK_CREATE_OR_UPDATE, EmptyVariant(),
                                               EmptyVariant(), TASK_LOGON_INTERACTIVE_TOKEN, TextVariant(empty),
                                               &registered);
  return SUCCEEDED(hr) && registered;
}

// True means the task was found, even with no trigger or next run; the outputs are reset first, so
// they are defined on failure too.
bool Win32TaskScheduler::TaskRunInfo(std::wstring_view name, int& firstTriggerType, bool& hasNextRun,
                                     TaskTime& nextRun) {
  firstTriggerType = 0;
  hasNextRun = false;
  if (!fRoot) return false;
  ComRef<IRegisteredTask> task;
  if (FAILED(fRoot->GetTask(Bstr(name), &task)) || !task) return false;
  ComRef<ITaskDefinition> def;
  ComRef<ITriggerCollection> triggers;
  ComRef<ITrigger> first;
  // 2.0 collections count from 1, unlike the 1.0 triggers in ReadJob, which start at 0.
  LONG count = 0;
  if (SUCCEEDED(task->get_Definition(&def)) && def && SUCCEEDED(def->get_Triggers(&triggers)) && triggers &&
      SUCCEEDED(triggers->get_Count(&count)) && count > 0 && SUCCEEDED(triggers->get_Item(1, &first)) && first) {
    TASK_TRIGGER_TYPE2 type{};
    if (SUCCEEDED(first->get_Type(&type))) firstTriggerType = type;
  }
  // A DATE counts days from 30 December 1899 with the time as the fraction, so 1.5 is noon on the
  // 31st. Zero is taken as no next run.
  DATE when = 0;
  SYSTEMTIME st{};
  if (SUCCEEDED(task->get_NextRunTime(&when)) && when != 0 && VariantTimeToSystemTime(when, &st)) {
    hasNextRun = true;
    nextRun = FromSystemTime(st);
  }
  return true;
}

std::wstring Win32TaskScheduler::ShortDate(const TaskTime& t) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  wchar_t buf[128];
  // A date that does not exist, such as the all-zero default TaskTime, makes the call fail and
  // gives an empty text.
  if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 128)) return {};
  return buf;
}

}  // namespace hw
