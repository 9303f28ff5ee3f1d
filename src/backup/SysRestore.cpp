/*
 * Adds the program's own rules to the raw System Restore port: which Windows versions qualify,
 * what counts as enabled, and how results become plain success or failure. Start-up loads the
 * client library if the system is supported, and a later enabled check tries again if that did not
 * work. The worker ties the parts together on a detached thread: it checks, enables if needed,
 * creates or restores, and reports by a posted message. The client-loaded flag and the replaceable
 * sleep are the state shared between threads.
 */
#include "backup/SysRestore.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "backup/RestorePointPort.h"
#include "registry/RegistryPort.h"
#include "scanner/FileRefs.h"
#include "shell/SystemFlags.h"
#include "shell/SystemPort.h"
#include "shell/WinVersion.h"

namespace hw {
namespace {

std::atomic<bool> gClientLoaded{false};
std::mutex gSleepLock;
std::function<void(std::uint32_t)> gSleep;

void Pause(std::uint32_t ms) {
  std::function<void(std::uint32_t)> s;
  {
    // The function is copied under the lock and called outside it, so a pause of seconds does not
    // block SetRestoreSleep.
    std::lock_guard l(gSleepLock);
    s = gSleep;
  }
  if (s) s(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Leaves the value as REG_DWORD 0 whatever it was before. A value of another type is deleted
// first; a missing one fails the query and is simply created.
void WriteZeroDword(RegistryPort& reg, RegHandle key, std::wstring_view name) {
  std::uint32_t type = 0;
  if (reg.QueryValue(key, name, &type, nullptr, nullptr) == regstatus::Success && type != regtype::Dword)
    reg.DeleteValue(key, name);
  const std::uint8_t zero[4] = {0, 0, 0, 0};
  reg.SetValue(key, name, regtype::Dword, zero, 4);   // a failed write is ignored
}

}  // namespace

bool IsSysRestoreSupported() {
  const OsVersion v = System().Version();
  if (!v.known) return false;
  const std::wstring sys = System().SystemFolder();
  // Windows Me (4.90) and everything from 6.0 pass on version alone. For 5.1 and 5.2 the WMI
  // provider library decides, and 5.0 is refused. All of them also need SRCLIENT.DLL.
  bool versionOk = (v.major == 4 && v.minor == 90) || v.major >= 6;
  if (v.major == 5 && v.minor > 0) versionOk = FileExistsEx(sys + L"\\wbem\\framedyn.dll");
  return versionOk && FileExistsEx(sys + L"\\SRCLIENT.DLL");
}

bool LoadSrClient() { return RestorePoints().LoadClient(); }
void InitSrClient() {
  if (IsSysRestoreSupported()) SetSrClientLoaded(LoadSrClient());
}

bool SrClientLoaded() { return gClientLoaded.load(); }
void SetSrClientLoaded(bool loaded) { gClientLoaded = loaded; }

bool IsSysRestoreEnabled(std::wstring& status) {
  status.clear();
  // A load that failed at start-up is not final: each check repeats it until it succeeds.
  if (!SrClientLoaded()) SetSrClientLoaded(LoadSrClient());
  std::uint32_t code = 0;
  if (RestorePoints().Probe(code)) return true;
  status = SrStatusText(static_cast<std::int32_t>(code));
  return code != 1058;
}

bool EnableSysRestore(const std::wstring& drive) {
  // Starting from 1 means that a call which never sets the return value cannot pass for success,
  // since 0 is the success code.
  std::uint32_t rv = 1;
  if (!RestorePoints().Enable(drive, rv) || rv != 0) return false;
  std::wstring status;
  // Waits for the service to come up, for at most 100 pauses of 100 ms, about 10 seconds plus the
  // probes. The result is true even if that time runs out: it says that the enable call was
  // accepted, not that a probe has succeeded.
  for (int i = 0; i < 100; ++i) {
    if (IsSysRestoreEnabled(status)) break;
    Pause(100);
  }
  return true;
}

void AllowFrequentRestorePoints() {
  const OsVersion v = System().Version();
  // Version 6.1 leaves here, while 6.2 (Windows 8) and 10.0 go on.
  if (!v.known || !(v.major > 6 || (v.major == 6 && v.minor >= 2))) return;
  RegistryPort& reg = Registry();
  // The 64-bit view is requested when redirection applies, because a 32-bit process would
  // otherwise write to the redirected copy of the key.
  const std::uint32_t access = regaccess::AllAccess | (Flags().fileRedirection ? regaccess::Wow64_64Key : 0);
  RegHandle key = 0;
  if (reg.CreateKey(HKEY_LOCAL_MACHINE_, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\SystemRestore", access,
                    key) != regstatus::Success)
    return;
  WriteZeroDword(reg, key, L"SystemRestorePointCreationFrequency");
  WriteZeroDword(reg, key, L"ScopeSnapshots");
  reg.CloseKey(key);
}

bool CreateSysRestorePoint(const std::wstring& description, std::uint32_t type, std::uint32_t event) {
  // Has to come before the creation, which the frequency limit could otherwise suppress. Its
  // failure is not reported, and the creation is tried anyway.
  AllowFrequentRestorePoints();
  std::uint32_t rv = 1;
  return RestorePoints().CreatePoint(description, type, event, rv) && rv == 0;
}

bool RestoreSysRestorePoint(std::int64_t sequenceNumber) {
  std::uint32_t rv = 1;
  return RestorePoints().Restore(static_cast<std::uint32_t>(sequenceNumber), rv) && rv == 0;
}

bool ListSysRestorePoints(std::vector<TRestorePointInfo>& list) {
  std::vector<TRawRestorePoint> raw;
  const bool ok = RestorePoints().List(raw);
  // The points read before an error are converted as well, so the list can grow even when the
  // result is false.
  for (const TRawRestorePoint& p : raw) {
    if (p.RestorePointType == kCancelledOperation) continue;
    TRestorePointInfo info;
    info.Description = p.Description;
    // Pads with spaces and never cuts: "Setup" gets ten spaces, and a text of 15 or more
    // characters stays as it is.
    if (info.Description.size() < 15) info.Description.resize(15, L' ');
    info.RestorePointType = p.RestorePointType;
    info.EventType = p.EventType;
    info.SequenceNumber = p.SequenceNumber;
    info.CreationTime = p.timeOk ? p.CreationTime : NowLocal();
    list.push_back(std::move(info));
  }
  return ok;
}

std::wstring SrStatusText(std::int32_t code) {
  switch (code) {
    case 0: return L"Call Successful.";
    case 10: return L"The function was called in safe mode.";
    case 13: return L"The sequence number is invalid.";
    case 80: return L"Pending file rename operations exist.";
    case 112: return L"System Restore is in Standby Mode because disk space is low.";
    case 1058: return L"System Restore is disabled.";
    case 1359: return L"An internal error occurred.";
    case 1460: return L"The call timed out.";
    default: return std::to_wstring(code);
  }
}

std::uint32_t RemoveSysRestorePoint(std::int64_t sequenceNumber) {
  return RestorePoints().Remove(static_cast<std::uint32_t>(sequenceNumber));
}

void SetRestoreSleep(std::function<void(std::uint32_t ms)> sleep) {
  std::lock_guard l(gSleepLock);
  gSleep = std::move(sleep);
}

TSystemRestoreWorker::TSystemRestoreWorker(TWorkType worktype, std::int64_t seqnum, WindowHandle hintWin,
                                           std::wstring pointName)
    : fWorkType(worktype), fseqnum(seqnum), fShowWin(hintWin), FPointName(std::move(pointName)) {}

void TSystemRestoreWorker::Start() {
  // The copy is mutable because Execute stores the error code in it. The original object never
  // sees that code, so the posted message is the way to learn the outcome.
  std::thread([copy = *this]() mutable { copy.Execute(); }).detach();
}

std::int32_t TSystemRestoreWorker::Execute() {
  if (fWorkType == wtRestore) {
    fErrorCode = RestoreSysRestorePoint(static_cast<std::uint32_t>(fseqnum)) ? 0 : -1;
  } else {
    std::wstring status;
    // The result of enabling is ignored; the creation that follows decides whether the job
    // succeeded.
    if (!IsSysRestoreEnabled(status)) EnableSysRestore(L"");
    if (CreateSysRestorePoint(FPointName, kApplicationInstall, kBeginSystemChange)) {
      // This pause comes before the message is posted, so the busy hint stays open during it too.
      if (IsWinVersionAtLeast(10, 0, 0)) Pause(5000);
      fErrorCode = 0;
    } else {
      fErrorCode = -1;
    }
  }
  // Posted on success and failure alike, since the hint window waits for it to close. A code of -1
  // arrives in wParam with all bits set.
  Messenger().Post(fShowWin, kWmClose, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(fErrorCode)),
                   kBusyHintCloseCode);
  return fErrorCode;
}

}  // namespace hw
