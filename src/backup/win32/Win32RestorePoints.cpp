/*
 * Reaches System Restore by two separate routes. Probe and Remove call entry points of
 * SRCLIENT.DLL, which LoadClient must have looked up first; they are kept in globals shared by all
 * threads. Creating, restoring, enabling and listing go through WMI's scripting objects, called by
 * name through IDispatch, and need no client library. The helpers throw ComError on a failed
 * HRESULT and each WMI operation catches it and returns false, while small owner classes release
 * references, variants and strings on the way out.
 */
#include "backup/win32/Win32RestorePoints.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <srrestoreptapi.h>

#include <mutex>
#include <stdexcept>

namespace hw {
namespace {

using SetPointFn = BOOL(WINAPI*)(PRESTOREPOINTINFOW, PSTATEMGRSTATUS);
using RemovePointFn = DWORD(WINAPI*)(DWORD);

// Guards the module handle and the two function pointers. Callers copy a pointer under it and make
// the call after letting go, so a slow system call does not hold up other threads.
std::mutex gLock;
HMODULE gClient = nullptr;

// The client library stays loaded for the process and is freed at its end.
struct ClientRelease {
  ~ClientRelease() {
    if (gClient) FreeLibrary(gClient);
  }
} gClientRelease;
SetPointFn gSetPoint = nullptr;
RemovePointFn gRemovePoint = nullptr;

constexpr wchar_t kMoniker[] = L"winmgmts:{impersonationLevel=impersonate}!root/default:SystemRestore";

// A COM failure inside a WMI operation; the operation turns it into false.
struct ComError : std::runtime_error {
  explicit ComError(HRESULT hr) : std::runtime_error("COM"), code(hr) {}
  HRESULT code;
};

void Check(HRESULT hr) {
  if (FAILED(hr)) throw ComError(hr);
}

// Balances CoInitialize only when it succeeded. On a thread already set up for another threading
// model it fails, yet COM is usable there, so the failure is not treated as an error. Declare it
// before any interface or variant owner in a function: destruction runs in reverse, and those must
// be released while COM is still initialised.
class ComScope {
 public:
  ComScope() : fHr(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(fHr)) CoUninitialize();
  }

 private:
  HRESULT fHr;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  ~Ref() { if (p) p->Release(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // Meant for an empty Ref: the callee overwrites the pointer, and a reference already held would
  // not be released.
  T** out() { return &p; }
  T* operator->() const { return p; }
  T* get() const { return p; }
  T* p = nullptr;
};

// Owns whatever the variant holds: clearing it frees a string or releases an interface. Interfaces
// taken from v without AddRef are valid only as long as the Var lives.
class Var {
 public:
  Var() { VariantInit(&v); }
  ~Var() { VariantClear(&v); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
  VARIANT v;
};

class Bstr {
 public:
  // The length is passed explicitly, so the view need not end in a null character.
  explicit Bstr(std::wstring_view s) : b(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~Bstr() { SysFreeString(b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR b;
};

// Resolves a display name to an automation object, as GetObject does in a script: the name is
// parsed into a moniker, which is then bound to its IDispatch.
void Bind(const wchar_t* displayName, Ref<IDispatch>& out) {
  Ref<IBindCtx> ctx;
  Check(CreateBindCtx(0, ctx.out()));
  Ref<IMoniker> moniker;
  ULONG eaten = 0;
  Check(MkParseDisplayName(ctx.get(), displayName, &eaten, moniker.out()));
  Check(moniker->BindToObject(ctx.get(), nullptr, IID_IDispatch, reinterpret_cast<void**>(out.out())));
}

// Calls a method or reads a property by name; `args` in natural order.
void Invoke(IDispatch* obj, const wchar_t* name, WORD kind, std::vector<VARIANT> args, VARIANT* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  Check(obj->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  // IDispatch expects the last argument first, so (description, type, event) is passed as (event,
  // type, description). The variants are copied bit by bit and still belong to the caller.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  DISPID named = DISPID_PROPERTYPUT;
  // A property assignment must label its new value with the reserved id DISPID_PROPERTYPUT;
  // automation objects reject it otherwise.
  if (kind == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  Check(obj->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, nullptr, nullptr));
}

// Property reads as script hosts make them (method or property), which
// every dispatch implementation accepts.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;

// The variant only borrows the string. It must not be put into a Var, which would free the string
// a second time, and the Bstr must outlive the call.
VARIANT Text(BSTR b) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = b;   // owned by the caller's Bstr
  return v;
}

// Unsigned arguments travel as signed 32-bit values with the same bits, so 4294967295 is sent as
// -1.
VARIANT Int(std::int32_t i) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = i;
  return v;
}

std::uint32_t ToUInt(VARIANT& v) {
  // The conversion goes into a variant of its own and leaves the source unchanged; a value that
  // does not convert throws.
  Var c;
  Check(VariantChangeType(&c.v, &v, 0, VT_UI4));
  return c.v.ulVal;
}

std::int64_t ToInt64(VARIANT& v) {
  Var c;
  Check(VariantChangeType(&c.v, &v, 0, VT_I8));
  return c.v.llVal;
}

std::wstring ToText(VARIANT& v) {
  // A null variant does not convert to a string, so without this test a missing property would
  // raise an error instead of reading as empty text.
  if (v.vt == VT_NULL || v.vt == VT_EMPTY) return L"";
  Var c;
  Check(VariantChangeType(&c.v, &v, 0, VT_BSTR));
  return c.v.bstrVal ? std::wstring(c.v.bstrVal, SysStringLen(c.v.bstrVal)) : L"";
}

// Runs one method on the SystemRestore class. True means only that the call completed and its
// result was readable; whether the method succeeded is in returnValue, which is left untouched
// when the result is false.
bool CallSystemRestore(const wchar_t* method, std::vector<VARIANT> args, std::uint32_t& returnValue) {
  ComScope com;
  try {
    Ref<IDispatch> sr;
    Bind(kMoniker, sr);
    Var result;
    Invoke(sr.get(), method, DISPATCH_METHOD, std::move(args), &result.v);
    returnValue = ToUInt(result.v);
    return true;
  } catch (const ComError&) {
    return false;
  }
}

}  // namespace

bool Win32RestorePoints::LoadClient() {
  std::lock_guard l(gLock);
  // A module loaded earlier is reused, so repeated calls do not add to its reference count. The
  // entry points are looked up afresh each time, and both must be found for success.
  if (!gClient) gClient = LoadLibraryW(L"SRCLIENT.DLL");
  if (!gClient) {
    // Read straight after the failed load, before another system call can replace the thread's
    // error code.
    fLastError = GetLastError();
    return false;
  }
  gSetPoint = reinterpret_cast<SetPointFn>(reinterpret_cast<void*>(GetProcAddress(gClient, "SRSetRestorePointW")));
  gRemovePoint =
      reinterpret_cast<RemovePointFn>(reinterpret_cast<void*>(GetProcAddress(gClient, "SRRemoveRestorePoint")));
  if (!gSetPoint || !gRemovePoint) fLastError = GetLastError();
  return gSetPoint && gRemovePoint;
}

bool Win32RestorePoints::Probe(std::uint32_t& status) {
  SetPointFn setPoint;
  {
    std::lock_guard l(gLock);
    setPoint = gSetPoint;
  }
  status = 0;
  if (!setPoint) return false;
  RESTOREPOINTINFOW info{};
  // Ends a nested change that was never begun, with sequence number -1, so the call serves to
  // obtain a status and creates no restore point.
  info.dwEventType = END_NESTED_SYSTEM_CHANGE;
  info.dwRestorePtType = APPLICATION_INSTALL;
  info.llSequenceNumber = -1;
  lstrcpynW(info.szDescription, L"query", MAX_DESC_W);
  STATEMGRSTATUS st{};
  const BOOL ok = setPoint(&info, &st);
  // The status is copied for either outcome; the BOOL alone says whether the probe succeeded.
  status = st.nStatus;
  return ok != FALSE;
}

std::uint32_t Win32RestorePoints::Remove(std::uint32_t sequenceNumber) {
  RemovePointFn removePoint;
  {
    std::lock_guard l(gLock);
    removePoint = gRemovePoint;
  }
  // Without a loaded entry point the caller gets an error code instead of a call through a null
  // pointer.
  if (!removePoint) return ERROR_PROC_NOT_FOUND;
  return removePoint(sequenceNumber);
}

bool Win32RestorePoints::CreatePoint(std::wstring_view description, std::uint32_t type, std::uint32_t event,
                                     std::uint32_t& returnValue) {
  // Kept in a local because the argument variant only points at this string until the call
  // returns.
  Bstr text(description);
  return CallSystemRestore(L"CreateRestorePoint",
                           {Text(text.b), Int(static_cast<std::int32_t>(type)), Int(static_cast<std::int32_t>(event))},
                           returnValue);
}

bool Win32RestorePoints::Restore(std::uint32_t sequenceNumber, std::uint32_t& returnValue) {
  return CallSystemRestore(L"Restore", {Int(static_cast<std::int32_t>(sequenceNumber))}, returnValue);
}

bool Win32RestorePoints::Enable(std::wstring_view drive, std::uint32_t& returnValue) {
  Bstr text(drive);
  return CallSystemRestore(L"Enable", {Text(text.b)}, returnValue);
}

// Connects to the WMI namespace, runs the query and walks its result set. Points are appended one
// at a time, so those read before an exception remain in the caller's vector.
bool Win32RestorePoints::List(std::vector<TRawRestorePoint>& points) {
  ComScope com;
  try {
    // Without the date converter (Wine has none) the points are still
    // listed; their times then read as now, as for any failed conversion.
    Ref<IDispatch> dateTime;
    CLSID clsid;
    // Neither failure here is raised: dateTime just stays empty, and the test inside the loop
    // turns that into an unknown time for each point.
    if (SUCCEEDED(CLSIDFromProgID(L"WbemScripting.SWbemDateTime", &clsid)))
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(dateTime.out()));
    Ref<IDispatch> service;
    Bind(L"winmgmts:\\\\localhost\\root\\default", service);
    Bstr query(L"SELECT * FROM SystemRestore"), language(L"WQL");
    Var set;
    Invoke(service.get(), L"ExecQuery", DISPATCH_METHOD, {Text(query.b), Text(language.b), Int(0)}, &set.v);
    if (set.v.vt != VT_DISPATCH || !set.v.pdispVal) throw ComError(E_UNEXPECTED);
    Var enumVar;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The enumerator is requested by its reserved id instead of a name, the way a script's For
    // Each loop does it.
    Check(set.v.pdispVal->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                 &none, &enumVar.v, nullptr, nullptr));
    if (enumVar.v.vt != VT_UNKNOWN && enumVar.v.vt != VT_DISPATCH) throw ComError(E_UNEXPECTED);
    Ref<IEnumVARIANT> it;
    // IDispatch derives from IUnknown, so punkVal is valid for both variant types accepted above.
    Check(enumVar.v.punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(it.out())));
    for (;;) {
      // Declared inside the loop so that each pass starts with an empty variant and releases its
      // object at the end.
      Var item;
      ULONG fetched = 0;
      if (it->Next(1, &item.v, &fetched) != S_OK || fetched != 1) break;
      if (item.v.vt != VT_DISPATCH || !item.v.pdispVal) throw ComError(E_UNEXPECTED);
      IDispatch* obj = item.v.pdispVal;
      TRawRestorePoint p;
      Var desc, type, event, seq, created;
      // A failure in these reads or in the conversions below leaves the loop and ends the listing
      // with false; only the time conversion is handled per point.
      Invoke(obj, L"Description", kGet, {}, &desc.v);
      Invoke(obj, L"RestorePointType", kGet, {}, &type.v);
      Invoke(obj, L"EventType", kGet, {}, &event.v);
      Invoke(obj, L"SequenceNumber", kGet, {}, &seq.v);
      Invoke(obj, L"CreationTime", kGet, {}, &created.v);
      p.Description = ToText(desc.v);
      p.RestorePointType = ToUInt(type.v);
      p.EventType = ToUInt(event.v);
      p.SequenceNumber = ToInt64(seq.v);
      // The inner try keeps a bad or unreadable time from costing the whole list: the point is
      // still added, with timeOk false.
      try {
        if (!dateTime.get()) throw ComError(E_NOINTERFACE);
        Bstr value(ToText(created.v));
        // The converter takes WMI's date text as its Value. GetVarDate without an argument then
        // returns the moment in local time, as the port promises.
        Invoke(dateTime.get(), L"Value", DISPATCH_PROPERTYPUT, {Text(value.b)}, nullptr);
        Var local;
        Invoke(dateTime.get(), L"GetVarDate", DISPATCH_METHOD, {}, &local.v);
        Var date;
        Check(VariantChangeType(&date.v, &local.v, 0, VT_DATE));
        SYSTEMTIME st;
        // Used only as a validity check on the date; the broken-down time in st is not needed.
        if (VariantTimeToSystemTime(date.v.date, &st)) {
          p.CreationTime = date.v.date;   // days since 1899-12-30, as the core counts
          p.timeOk = true;
        }
      } catch (const ComError&) {
        p.timeOk = false;   // the caller uses the current time
      }
      points.push_back(std::move(p));
    }
    return true;
  } catch (const ComError&) {
    return false;
  }
}

}  // namespace hw
