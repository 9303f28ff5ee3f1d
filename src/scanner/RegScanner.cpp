#include "scanner/RegScanner.h"

#include <pthread.h>

#include <system_error>

#include "registry/OrvaRegistry.h"
#include "registry/RegHelpers.h"
#include "registry/RegLinks.h"
#include "registry/RegPaths.h"
#include "scanner/EnvironmentStrings.h"
#include "scanner/FileRefs.h"
#include "scanner/ProtectedKeys.h"
#include "scanner/ScanSnapshot.h"
#include "shell/SystemFlags.h"
#include "shell/SystemPort.h"
#include "shell/Text.h"

namespace hw {
namespace {
// The walks recurse as deep as the registry goes; give the worker room.
constexpr std::size_t kWorkerStack = 16u << 20;

// A 64-bit FNV-1a hash of root, key and value, ignoring case. A scan
// reports some hundred thousand locations at most, so two of them share a
// hash with a chance of about one in a billion; the cost of one is a result
// left out, never one shown twice or removed.
std::uint64_t LocationHash(RegHandle root, std::wstring_view key, std::wstring_view value) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(root);
  for (wchar_t c : key) mix(static_cast<std::uint64_t>(FoldUpper(c)));
  mix(0x10000);   // between key and value: no character has this code
  for (wchar_t c : value) mix(static_cast<std::uint64_t>(FoldUpper(c)));
  return h;
}
}  // namespace

// ---------------------------------------------------------------------------
// Worker

void TScanThread::Start(TRegScanner& owner) {
  auto* t = new TScanThread(owner);
  {
    std::lock_guard l(owner.fWorkerLock);
    owner.fWorkerRunning = true;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kWorkerStack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t id;
  const int rc = pthread_create(&id, &attr, &TScanThread::Entry, t);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete t;
    std::lock_guard l(owner.fWorkerLock);
    owner.fWorkerRunning = false;
    owner.fWorkerDone.notify_all();
    throw std::system_error(rc, std::generic_category(), "scan worker");
  }
}

void* TScanThread::Entry(void* self) {
  auto* t = static_cast<TScanThread*>(self);
  t->Run();
  delete t;
  return nullptr;
}

void TScanThread::Run() {
  TRegScanner& o = *Owner;
  if (!o.Aborted()) {
    try {
      o.RunScan();
    } catch (...) {
    }
    // Undone on the thread that prepared it, before the end notice.
    o.fShellScope.reset();
  }
  o.FinishScan();
  // Nothing of the owner may be touched after this: it may be destroyed at once.
  std::lock_guard l(o.fWorkerLock);
  o.fWorkerRunning = false;
  o.fWorkerDone.notify_all();
}

// ---------------------------------------------------------------------------
// Scanner

TRegScanner::TRegScanner() : fWin64(Flags().isWin64) {}

TRegScanner::~TRegScanner() {
  fQuiet = true;
  const TJobStatus st = Status();
  if (st == SBusy || st == SPause) Stop();
  WaitForWorker();
}

void TRegScanner::AddScanType(TScanType id) {
  if (id >= _None) return;
  fScanIDs.push_back(id);
}

void TRegScanner::Execute() {
  const TJobStatus st = Status();
  if (st != SStop && st != SAborted) return;
  PrepareScan();
  if (fThreaded) {
    try {
      TScanThread::Start(*this);
    } catch (...) {
      FinishScan();
      throw;
    }
    return;
  }
  try {
    RunScan();
  } catch (...) {
    FinishScan();
    throw;
  }
  FinishScan();
}

void TRegScanner::Start() {
  if (Status() == SBusy) return;
  Execute();
}

void TRegScanner::Stop() { fStatus.store(SAborted, std::memory_order_relaxed); }

void TRegScanner::WaitForWorker() {
  std::unique_lock l(fWorkerLock);
  fWorkerDone.wait(l, [this] { return !fWorkerRunning; });
}

void TRegScanner::PrepareScan() {
  fStatus.store(SBusy, std::memory_order_relaxed);
  fKeysExamined = 0;
  fReported.clear();
  fExcluded.AddAll(BuiltInExclusions());
  if (!EnvironmentStrings()) CreateEnvironmentStrings();
  Notify(notice::kScanStarted, 0);
}

void TRegScanner::RunScan() {
  // File, drive and device answers, and the registry answers several
  // categories share, are remembered for this scan only (FinishScan drops
  // them on this same thread).
  fFileCache = std::make_unique<TFileTestCache>();
  fSnapshot = std::make_unique<TScanSnapshot>();
  // Once aborted, listings end at their next name: results are refused
  // from then on anyway.
  const TListingStop listings([this] { return Aborted(); });
  for (std::size_t i = 0; i < fScanIDs.size(); ++i) {
    if (Status() != SBusy) break;
    fCurType = fScanIDs[i];
    try {
      if (fRunner)
        fRunner(*this, fCurType);
      else
        RunCategoryBlock(*this, fCurType);
    } catch (...) {
      // A failing category ends silently; the next one runs.
    }
  }
}

void TRegScanner::FinishScan() {
  // Freed after the end notice: after a large scan that takes long enough
  // to delay a stopped scan's end, and the window need not wait for it.
  const std::unique_ptr<TFileTestCache> cache = std::move(fFileCache);
  const std::unique_ptr<TScanSnapshot> snapshot = std::move(fSnapshot);
  TJobStatus st = Status();
  while (st != SAborted && !fStatus.compare_exchange_weak(st, SStop)) {
  }
  Notify(notice::kScanEnded, 0);
}

void TRegScanner::PrepareForShellCalls() {
  // A threaded scan runs on its worker; otherwise the caller's thread is used as it is.
  if (fThreaded && !fShellScope) fShellScope = std::make_unique<TWorkerThreadScope>();
}

void TRegScanner::Notify(std::uintptr_t what, std::intptr_t lParam) {
  if (fQuiet.load(std::memory_order_relaxed)) return;
  Messenger().Send(fParWin, notice::kScanner, what, lParam);
}

void TRegScanner::SetCurKey(std::wstring_view text, bool count) {
  fCurKey.assign(text);
  ++fKeysExamined;
  Notify(notice::kKeyExamined, count ? 1 : 0);
}

void TRegScanner::SetCurType(TScanType id) {
  fCurType = id;
  Notify(notice::kCategoryStarted, static_cast<std::intptr_t>(id));
}

bool TRegScanner::PassesExclusions(RegHandle root, std::wstring_view key, std::wstring_view value) {
  if (!fCanFindResult || Aborted()) return false;
  std::wstring& path = fPathBuffer;
  path.assign(RootKeyNameView(root));
  path += L'\\';
  path += TrimView(key);
  const std::wstring_view name = TrimView(value);
  if (!name.empty()) {
    if (path.back() != L'\\') path += L'\\';
    path += name;
  }
  return !fExcluded.Matches(path);
}

RegHandle TRegScanner::OpenIfReportable(RegHandle root, std::wstring_view key, std::wstring_view value,
                                        std::uint32_t options) {
  if (!PassesExclusions(root, key, value)) return 0;
  // The entry must still be there and open with full access: keys the
  // process can only read are never reported. (A present value implies a
  // present key, so one open answers both questions.)
  std::wstring_view path = key;
  if (!path.empty() && path.front() == L'\\') path.remove_prefix(1);
  RegHandle h = 0;
  if (Registry().OpenKeyEx(root, path, options, RegAccessFor(key, false), h) != regstatus::Success) return 0;
  if (Aborted()) {
    Registry().CloseKey(h);
    return 0;
  }
  return h;
}

bool TRegScanner::CanAddResult(RegHandle root, std::wstring_view key, std::wstring_view value) {
  const RegHandle h = OpenIfReportable(root, key, value, 0);
  if (h) Registry().CloseKey(h);
  return h != 0;
}

void TRegScanner::AddResult(RegHandle root, std::wstring_view key, std::wstring_view value, std::wstring_view data,
                            bool safeToFix, TScanType scanSection, TTrashType removeType,
                            std::wstring_view stranSection, std::wstring_view errorMsg, std::wstring_view stranPars,
                            std::wstring_view user, RegHandle openKey) {
  if (removeType == ttRegKey && IsEmptyKeyReason(stranSection) && IsProtectedEmptyKey(root, key)) return;
  // A key to be removed is opened as itself even when it is a link: a link
  // is refused below either way, and the handle starts the link search.
  // A value's key that the check holds open as this open would open it
  // answers without opening it again.
  const bool borrowed = openKey != 0 && removeType != ttRegKey;
  const RegHandle h = borrowed ? (PassesExclusions(root, key, value) ? openKey : 0)
                               : OpenIfReportable(root, key, value, removeType == ttRegKey ? regoption::OpenLink : 0);
  if (!h) return;
  struct Closer {
    RegHandle h;
    ~Closer() {
      if (h) Registry().CloseKey(h);
    }
  } closer{borrowed ? 0 : h};
  if (fScanLevel == slSafe && !safeToFix) return;
  const bool keepValue = scanSection == _EMPTY || !TrimView(value).empty();
  if (!fReported.insert(LocationHash(root, key, keepValue ? value : std::wstring_view())).second) return;
  // Removing a link, or a key holding one, would reach keys that belong
  // elsewhere in the registry: such keys are never offered. The subtree walk
  // comes after the cheap checks; a location it refuses would be refused
  // again, so marking it reported changes nothing.
  if (removeType == ttRegKey) {
    std::wstring_view path = key;
    if (!path.empty() && path.front() == L'\\') path.remove_prefix(1);
    std::wstring link;
    FindLinkBelowOpen(Registry(), h, path, RegAccessFor(key, true), link);
    if (!link.empty()) return;
  }
  TResultData& d = fData;
  d.RegData.root = root;
  d.RegData.key.assign(key);
  if (!keepValue)
    d.RegData.value.clear();
  else
    d.RegData.value.assign(value);
  d.RegData.Data.assign(data);
  d.RegData.RemoveType = removeType;
  d.SafeToFix = safeToFix;
  d.ScanSection = scanSection;
  d.StranSection.assign(stranSection);
  d.StranPars.assign(stranPars);
  d.ErrorMsg.assign(errorMsg);
  d.Checked = false;
  d.User.clear();
  if (!user.empty()) {
    d.User.assign(user);
  } else {
    for (const TUserInfo& u : UserList()) {
      if (u.IsCurUser) {
        d.User = u.UserName;
        break;
      }
    }
  }
  Notify(notice::kProblemFound, 0);
}

const std::vector<std::wstring>& BuiltInExclusions() {
  static const std::vector<std::wstring> kList = {
      L"HKEY_USERS\\*\\ActivatableClasses\\*",
      L"*Microsoft\\Office*",
      L"HKEY_CLASSES_ROOT\\Drive\\",
      L"\\Keyboard Layout\\Toggle",
      L"CLSID\\CLSID",
      L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\Your "
      L"Image File Name Here without a path",
      L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
      L"HKEY_LOCAL_MACHINE\\*\\Software\\Policies",
      L"\\hewlett-packard*",
      L"HKEY_CLASSES_ROOT\\Local Settings",
      L"*\\VirtualStore*",
      L"*\\SOFTWARE\\WOW6432NODE\\Classes*",
      L"Software\\Policies",
      L"ACD Systems",
      L"Software\\WOW6432NODE\\Policies",
      L"TrendMicro",
      L"*{00021401-0000-0000-C000-000000000046}*",
      L"*HKEY_CLASSES_ROOT\\lnkfile*",
      L"*HKEY_CLASSES_ROOT\\Drive\\shell\\cmd*",
      L"*HKEY_CLASSES_ROOT\\Unknown\\shell\\opendlg*",
      L"*{B69F34DD-F0F9-42DC-9EDD-957187DA688D}*",
      L"*\\Uninstall\\SanGuoShaAIR*",
      L"*1317AFC2EE64EF33DC2CD59F2EB521ED*",
      L"*{2CFA7131-46EE-33FE-CDC2-5DF9E25B12DE}*",
      L"*\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wedm.exe*",
      L"*\\Windows\\system32\\drivers\\Rockvdd.dll",
      L"*\\Windows\\system32\\drivers\\RockUsb.sys",
      L"*\\Windows\\system32\\drivers\\Rockeynt.sys",
      L"*{BA126AD7-2166-11D1-B1D0-00805FC1270E}*",
      L"*Brother*",
      L"*Notepad2*",
      L"*SRS Labs*",
      L"HKEY_CLASSES_ROOT\\AppX*",
      L"*Symantec Endpoint Protection*",
      L"*\\settingContent\\*",
      L"*\\applicationcontent\\*",
      L"*Microsoft.PhotoManager*",
      L"*.eml",
      L"*.pano",
      L"*\\WTLibrary12_E\\*",
      L"*\\RICOH\\FunctionMix*",
      L"*Norton*",
      L"*\\Nahimic\\*",
  };
  return kList;
}

}  // namespace hw
