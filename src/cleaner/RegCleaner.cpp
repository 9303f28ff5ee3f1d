/*
 * Carries out a clean step by step: Execute copies the ticked entries into fItems, then RunSteps
 * runs on a detached worker or, without one, on the caller's thread. RunSteps looks up the real
 * keys, and RemovalStep follows only if BackupStep returned true or no backup was asked for. An
 * item's refusal text links the steps: once set, the item is not removed and RemovalStep records
 * it as a failure. fWorkerLock guards fWorkerRunning, on which WaitForWorker and the destructor
 * wait.
 */
#include "cleaner/RegCleaner.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "cleaner/BackupCheck.h"
#include "cleaner/BackupPlan.h"
#include "cleaner/ErrorLog.h"
#include "registry/RegFileWriter.h"
#include "registry/RegHelpers.h"
#include "registry/RegLinks.h"
#include "registry/RegPaths.h"
#include "shell/FileSystemPort.h"
#include "shell/SystemMessage.h"
#include "shell/SystemPort.h"

namespace hw {
namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr std::uint32_t kNormalFileAttribute = 0x80;

}  // namespace

// ---------------------------------------------------------------------------
// Worker

void TCleanThread::Start(TRegCleaner& owner) {
  // The new thread deletes this object after Run, so the pointer must not be used here once that
  // thread has started.
  auto* t = new TCleanThread(owner);
  {
    std::lock_guard l(owner.fWorkerLock);
    // Set before the thread exists, so a WaitForWorker called right after Start cannot find it
    // false and return early.
    owner.fWorkerRunning = true;
  }
  try {
    std::thread([t] {
      t->Run();
      delete t;
    }).detach();
  } catch (...) {
    // The thread was not created, so the worker is freed here and the flag taken back; otherwise
    // the owner's destructor would wait for ever.
    delete t;
    std::lock_guard l(owner.fWorkerLock);
    owner.fWorkerRunning = false;
    owner.fWorkerDone.notify_all();
    throw;
  }
}

void TCleanThread::Run() {
  TRegCleaner& o = *Owner;
  o.RunSteps();
  // Nothing of the owner may be touched after this: it may be destroyed at once.
  std::lock_guard l(o.fWorkerLock);
  o.fWorkerRunning = false;
  // Notified with the lock still held: a waiting destructor cannot get past its wait until the
  // lock is released, so the condition variable still exists during this call.
  o.fWorkerDone.notify_all();
}

// ---------------------------------------------------------------------------
// Cleaner

TRegCleaner::TRegCleaner() : fClock(LocalStampNow) {}

TRegCleaner::~TRegCleaner() { WaitForWorker(); }

void TRegCleaner::WaitForWorker() {
  std::unique_lock l(fWorkerLock);
  fWorkerDone.wait(l, [this] { return !fWorkerRunning; });
}

void TRegCleaner::Notify(std::uintptr_t what, std::intptr_t lParam) {
  Messenger().Send(fParWin, notice::kCleaner, what, lParam);
}

void TRegCleaner::Execute() {
  fCurProcessCount = 0;
  fDelInfo = TCleanKeyInfo{};
  fBackupError.clear();
  fTimings = TCleanTimings{};
  // The log's file name is joined directly to this path. An empty path stays empty, which leaves
  // the bare file name.
  if (!fAppPath.empty() && fAppPath.back() != L'\\') fAppPath += L'\\';
  // Taken here, on the caller's thread: the window may change ticks while
  // the worker runs, and both steps must see the same entries.
  fItems = CopyTickedEntries(fEntriesList);
  // Raised before the first notice and lowered before the last, so a handler of kCleanEnded
  // already reads Busy as false.
  fBusy = true;
  Notify(notice::kCleanStarted, 0);
  if (fThreaded) {
    try {
      TCleanThread::Start(*this);
      return;
    } catch (const std::system_error&) {
      // No thread to be had: the clean runs here instead.
    }
  }
  RunSteps();
}

void TRegCleaner::RunSteps() {
  for (TCleanItem& item : fItems) {
    try {
      item.places = ResolvePlaces(item.reg);
    } catch (...) {
      item.refusal = L"its registry keys could not be looked up";
    }
  }
  bool mayRemove = true;
  if (fCreateData) {
    try {
      mayRemove = BackupStep();
    } catch (const std::exception& e) {
      fBackupError = L"The backup failed: " + std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what()));
      mayRemove = false;
    } catch (...) {
      fBackupError = L"The backup failed.";
      mayRemove = false;
    }
    // BackupFile must not name a backup that failed or was rejected by the check.
    if (!mayRemove) fFileName.clear();
  } else {
    fFileName.clear();
  }
  if (mayRemove) RemovalStep();
  fBusy = false;
  Notify(notice::kCleanEnded, 0);
}

bool TRegCleaner::BackupStep() {
  fDelAction = daBack;
  Notify(notice::kCleanStep, daBack);
  fFileName.clear();
  FileSystemPort& fs = FileSystem();
  if (fBackupPath.empty()) {
    fBackupError = L"No backup folder is set.";
    return false;
  }
  if (!fs.IsDirectory(fBackupPath) && (!fs.CreateDirectories(fBackupPath) || !fs.IsDirectory(fBackupPath))) {
    fBackupError = L"The backup folder cannot be created: " + fBackupPath;
    return false;
  }
  const std::wstring base = BackupBaseName(GetRegistryComputerName(), fClock());
  const std::wstring file = fBackupPath + base + L".reg";
  if (fs.Exists(file)) {
    // Windows refuses to delete a read-only file, so the attributes are reset first. The result is
    // not tested because the deletion itself decides.
    System().SetFileAttributes(file, kNormalFileAttribute);
    std::uint32_t err = 0;
    if (!fs.DeleteFile(file, &err)) {
      fBackupError = L"The old backup file cannot be deleted: " + file + L" (" +
                     SystemMessage(static_cast<std::int32_t>(err)) + L")";
      return false;
    }
  }
  if (!WriteBackup(file)) return false;
  // Set only after the file passed its check, and without folder or extension.
  fFileName = base;
  return true;
}

bool TRegCleaner::WriteBackup(const std::wstring& file) {
  const auto start = Clock::now();
  TBackupExpectation expected;
  std::wstring problem;
  // Every item's keys are read for the comparison first, then exported; a
  // change by another program in between can only make the check fail. An
  // item that cannot be backed up faithfully is refused alone.
  for (auto it = fItems.rbegin(); it != fItems.rend() && problem.empty(); ++it) {
    TCleanItem& item = *it;
    if (!item.refusal.empty()) continue;
    fCurEntry = item.reg;
    // The number of keys expected before this item. If a later place of the item is refused,
    // Forget goes back to this mark, so the check does not demand keys captured for its earlier
    // places.
    const std::size_t mark = expected.KeyCount();
    for (const TRegPlace& p : item.places) {
      const std::vector<std::wstring> one{item.reg.value};
      std::wstring why;
      // A null list asks for the whole key; otherwise the list holds the one value the entry
      // names.
      const auto outcome = expected.Capture(p.root, p.key, item.reg.RemoveType == ttRegKey ? nullptr : &one, why);
      if (outcome == TBackupExpectation::Outcome::Failed) {
        problem = why;
        break;
      }
      if (outcome == TBackupExpectation::Outcome::Refused) {
        item.refusal = why;
        expected.Forget(mark);
        break;
      }
    }
  }
  bool any = false;
  if (problem.empty()) {
    for (const TBackupRoot& r : GroupForBackup(fItems, &fCurEntry))
      for (const TBackupKey& k : r.keys) {
        ExportRegKey(r.root, k.path, k.wholeKey ? nullptr : &k.values, file, true);
        any = true;
      }
  }
  std::uint32_t err = 0;
  // The result comes from this closing call. With nothing to export, an empty document is written
  // instead, which also happens when a problem was found above; that file is deleted again below.
  const bool written = any ? ExportRegKey(0, L"", nullptr, file, false, &err) : TRegExportDocument().WriteTo(file, &err);
  fTimings.backup = Seconds(start);
  if (!written) {
    fBackupError = L"The backup file cannot be written: " + file + L" (" +
                   SystemMessage(static_cast<std::int32_t>(err ? err : 29)) + L")";
    return false;
  }
  const auto verifyStart = Clock::now();
  RegFileParse parse;
  // A failed read-back fills problem itself and skips the comparison. Otherwise FindMissing's
  // answer takes its place, and an empty text means the backup passed.
  if (problem.empty() && ReadBackBackup(file, parse, problem)) problem = expected.FindMissing(TRegFileContent(parse));
  fTimings.verify = Seconds(verifyStart);
  if (!problem.empty()) {
    fBackupError = L"The backup could not be verified: " + problem;
    FileSystem().DeleteFile(file);   // incomplete: it must not pass for a backup of this clean
    return false;
  }
  return true;
}

void TRegCleaner::RemovalStep() {
  const auto start = Clock::now();
  fDelAction = daClean;
  FFailList.clear();
  Notify(notice::kCleanStep, daClean);
  TErrorLog log(fAppPath + std::wstring(kErrorLogName));
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it) {
    const TCleanItem& item = *it;
    const TRegData& d = item.reg;
    fCurEntry = d;
    // Relaxed order is enough: this is a progress number, and no other data is published through
    // it.
    fCurProcessCount.fetch_add(1, std::memory_order_relaxed);
    ++fDelInfo.TotalKeys;
    const std::wstring path = RootKeyName(d.root) + L"\\" + d.key;
    const bool isValue = d.RemoveType == ttRegValue;
    // An item refused in an earlier step arrives with its reason and goes straight to the failure
    // branch, with no attempt at removal.
    std::wstring why = item.refusal;
    bool removed = false;
    if (why.empty()) {
      try {
        removed = RemoveItem(item, why);
      } catch (...) {
        removed = false;   // this entry only; the walk goes on
      }
    }
    if (removed) {
      // Each entry adds to TotalKeys and to exactly one of SafeKeys, UnSafeKeys and FailRemove, so
      // the three add up to the total.
      ++(item.safe ? fDelInfo.SafeKeys : fDelInfo.UnSafeKeys);
      continue;
    }
    ++fDelInfo.FailRemove;
    const std::wstring valuePath = path + L"\\" + d.value;
    DebugOutText(L"fail to delete: " + (isValue ? valuePath : path));
    // A key's default value has an empty name and is listed by the key path alone, such as
    // <root>\Software\X; the log gets the same path with a backslash at its end.
    FFailList.push_back(isValue && !d.value.empty() ? valuePath : path);
    const std::wstring_view reason = isValue ? kRemoveValueFailed : kRemoveKeyFailed;
    log.Append(isValue ? valuePath : path, why.empty() ? std::wstring(reason) : std::wstring(reason) + L" " + why, 0,
               fClock());
  }
  fTimings.removal = Seconds(start);
}

bool TRegCleaner::RemoveItem(const TCleanItem& item, std::wstring& why) {
  // In order, and no further once one stays: for a classes key that is the
  // machine's copy first, so a refused machine key leaves the user's alone.
  for (const TRegPlace& p : item.places)
    if (!RemovePlace(p, item.reg, why)) return false;
  return true;   // also when nothing was there any more
}

// Tries the deletion and, if that fails, looks at the registry again: what counts is whether the
// key or value is still there, so one that had already vanished is a success. A false return may
// leave why empty, in which case the log shows the general reason alone.
bool TRegCleaner::RemovePlace(const TRegPlace& place, const TRegData& d, std::wstring& why) {
  RegistryPort& reg = Registry();
  const std::wstring& key = place.key;
  const std::uint32_t access = RegAccessFor(key, false);
  RegHandle h = 0;
  if (d.RemoveType == ttRegKey) {
    // Deleting through a link deletes its target, which is no part of this
    // key and is in no backup: looked at again right before the deletion.
    std::wstring link;
    const RegStatus walk = FindLinkInTree(reg, place.root, key, access, link);
    if (walk != 0) {
      why = L"its subtree cannot be read: " + SystemMessage(walk);
      return false;
    }
    if (!link.empty()) {
      why = link == key ? L"it is a registry link" : L"it holds a registry link: " + RootKeyName(place.root) + L"\\" + link;
      return false;
    }
    // A key is deleted by name from its opened parent: Software\A\B gives parent Software\A and
    // name B. Without a backslash the parent is empty and the whole text is the name.
    const std::size_t cut = key.rfind(L'\\');
    const std::wstring parent = cut == std::wstring::npos ? L"" : key.substr(0, cut);
    const std::wstring last = cut == std::wstring::npos ? key : key.substr(cut + 1);
    RegStatus st = reg.OpenKey(place.root, parent, access, h);
    if (st == 0) {
      st = reg.DeleteTree(h, last, access & regaccess::ViewMask);
      reg.CloseKey(h);
    }
    if (st == 0) return true;
    // An open that succeeds proves the key is still there, and so does a denied one, since only an
    // existing key can refuse access. Other results count as gone.
    const RegStatus check = reg.OpenKey(place.root, key, RegAccessFor(key, true), h);
    if (check == 0) {
      reg.CloseKey(h);
      return false;
    }
    return check != regstatus::AccessDenied;
  }
  if (d.RemoveType != ttRegValue) return false;
  RegStatus st = reg.OpenKey(place.root, key, access, h);
  if (st == 0) {
    st = reg.DeleteValue(h, d.value);
    reg.CloseKey(h);
  }
  if (st == 0) return true;
  const RegStatus check = reg.OpenKey(place.root, key, RegAccessFor(key, true), h);
  // A missing key has taken its values with it, so this counts as removed; a denied key may still
  // hold the value and counts as a failure.
  if (check != 0) return check != regstatus::AccessDenied;
  std::uint32_t type = 0;
  const RegStatus vs = reg.QueryValue(h, d.value, &type, nullptr, nullptr);
  reg.CloseKey(h);
  // Only a clear "not found" counts as removed; another error leaves the value's fate open and is
  // reported as a failure.
  return vs == regstatus::FileNotFound;
}

}  // namespace hw
