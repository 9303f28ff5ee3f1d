/*
 * Runs the two passes over the hive table. The analysis saves each hive to a .rhk copy and applies
 * the acceptance rules; the compaction compares accepted copies with the live hives and has
 * Windows swap them at the next start. Both passes work on State, which is held by shared pointer
 * so that a detached worker can outlive THivesHelper. A pass announces its begin, reports on hives
 * as it goes, and ends through Finish.
 */
#include "defrag/HivesHelper.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "defrag/CopyCheck.h"
#include "defrag/HiveTable.h"
#include "registry/RegistryPort.h"
#include "shell/FileUtils.h"
#include "shell/Folders.h"
#include "shell/SystemFlags.h"
#include "shell/SystemMessage.h"
#include "shell/SystemPort.h"

namespace hw {

// The lock guards lastError, parObj, detached, workerRunning and the pass's writes to the caller's
// table. The engine's own table has no lock: it relies on one pass running at a time, which
// StartAnalyse ensures by waiting and StartCompact by refusing. `target` does not change after
// construction.
struct THivesHelper::State {
  mutable std::mutex lock;
  std::condition_variable workerDone;
  bool workerRunning = false;
  bool detached = false;              // the engine is gone: no more notices, no more table writes
  bool threadMode = false;
  std::atomic<bool> busy{false};
  std::atomic<bool> terminated{false};
  std::atomic<int> curIndex{0};
  std::wstring lastError;
  WindowHandle parObj = 0;
  TEventType workTP = etAnalyse;
  THiveInfos table;                   // the engine's own copy; published to `target`
  PHiveInfos target = nullptr;

  // The window is read under the lock but the send happens outside it: the handler runs before
  // Send returns and may call LastError, which takes the same non-recursive mutex.
  void Notify(std::uintptr_t code, std::intptr_t lParam) {
    WindowHandle window;
    {
      std::lock_guard l(lock);
      if (detached) return;
      window = parObj;
    }
    Messenger().Send(window, notice::kDefrag, code, lParam);
  }
  void SetError(const std::wstring& text) {
    std::lock_guard l(lock);
    lastError = text;
  }
  void Publish(std::size_t index) {
    std::lock_guard l(lock);
    // Once the engine is gone the caller may have freed its table, hence the test of `detached`
    // under the lock. The index test covers a table the caller has shortened.
    if (!detached && target && index < target->size()) (*target)[index] = table[index];
  }

  void Analyse();
  void Compact();
  void Finish();
  void MakeCopy(std::size_t index);
};

namespace {

constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

std::uint32_t HiveOpenAccess() {
  return regaccess::ReadControl | (Flags().isWin64 ? regaccess::Wow64_64Key : 0u);
}

struct SaveResult {
  bool ok = false;
  RegStatus code = 0;
};

SaveResult SaveCompactCopy(RegHandle key, const std::wstring& copy) {
  SystemPort& sys = System();
  // RegSaveKey refuses to write to a file that already exists, so a leftover copy has to go first.
  if (sys.FileAttributes(copy) != kInvalidAttributes && !DeleteFileForced(copy)) return {false, 5};
  const bool backup = sys.EnablePrivilege(L"SeBackupPrivilege", true);
  const bool debug = backup && sys.EnablePrivilege(L"SeDebugPrivilege", true);
  SaveResult result;
  if (backup && debug) {
    result.code = Registry().SaveKey(key, copy);
    // The loop sleeps before it looks, so a successful save takes at least 200 ms, then polls
    // until the file is free and its size can be read.
    if (result.code == regstatus::Success) {
      // The file may still be held while the system finishes writing it.
      do std::this_thread::sleep_for(std::chrono::milliseconds(200));
      while (IsFileInUse(copy));
      result.ok = true;
    }
  }
  sys.EnablePrivilege(L"SeBackupPrivilege", false);
  sys.EnablePrivilege(L"SeDebugPrivilege", false);
  return result;
}

}  // namespace

void THivesHelper::State::MakeCopy(std::size_t index) {
  THiveInfo& hive = table[index];
  const auto split = SplitKeyEntry(hive.KeyEntry);
  // A name without a known root, like a key that does not open, leaves the row unchanged and sends
  // no error.
  if (!split) return;
  RegHandle key = 0;
  if (Registry().OpenKey(split->root, split->subKey, HiveOpenAccess(), key) != regstatus::Success) return;
  const std::wstring copy = ChangeExtension(hive.HiveFile, L".rhk");
  DeleteFileForced(copy);
  DeleteFileForced(ChangeExtension(hive.HiveFile, L".bak"));
  const SaveResult saved = SaveCompactCopy(key, copy);
  if (!saved.ok) {
    SetError(SystemMessage(saved.code));
    Notify(notice::kDefragError, 0);
  } else if (!terminated) {
    // Reached only if no stop was requested during the save; after a stop the row is not given the
    // new copy.
    std::uint64_t size = 0;
    System().FindFileSize(copy, size);
    hive.CompactFile = copy;
    hive.CompactSize = std::int32_t(std::uint32_t(size));
  }
  Registry().CloseKey(key);
}

void THivesHelper::State::Analyse() {
  DisableWow64Redirection();
  Notify(notice::kPassBegins, etAnalyse);
  for (std::size_t i = 0; i < table.size() && !terminated; ++i) {
    curIndex = int(i);
    MakeCopy(i);
    // The order matters: the rules run before Publish, so the caller's table does not show a copy
    // about to be rejected, and Publish runs before the notice, so its handler reads the finished
    // row.
    ApplyAcceptanceRules(table[i]);
    Publish(i);
    Notify(notice::kHiveDone, std::intptr_t(i));
  }
  RevertWow64Redirection();
}

void THivesHelper::State::Compact() {
  DisableWow64Redirection();
  Notify(notice::kPassBegins, etFrag);
  SystemPort& sys = System();
  RegistryPort& reg = Registry();
  for (std::size_t i = 0; i < table.size() && !terminated; ++i) {
    const THiveInfo& hive = table[i];
    // Rows without an accepted copy, such as SECURITY, are passed over.
    if (hive.CompactFile.empty()) continue;
    const auto split = SplitKeyEntry(hive.KeyEntry);
    // A vanished copy means someone else is at work on these files: replace nothing more.
    if (sys.FileAttributes(hive.CompactFile) == kInvalidAttributes || !split) break;
    RegHandle readKey = 0;
    // Comparing contents needs read access, so this handle is separate from the one used for the
    // replacement and is closed before it.
    if (reg.OpenKey(split->root, split->subKey,
                    regaccess::Read | (Flags().isWin64 ? regaccess::Wow64_64Key : 0u), readKey) != 0)
      continue;
    // Nothing is swapped in unless the copy holds exactly what the live hive holds.
    const TCopyCheck check = CheckCompactCopy(hive.CompactFile, readKey);
    reg.CloseKey(readKey);
    if (!check.ok) {
      SetError(L"The compacted copy " + hive.CompactFile + L" was not put in place: " + check.problem + L".");
      Notify(notice::kDefragError, 0);
      continue;
    }
    RegHandle key = 0;
    if (reg.OpenKey(split->root, split->subKey, HiveOpenAccess(), key) != regstatus::Success) {
      SetError(L"Can not restore file: " + hive.CompactFile);
      Notify(notice::kDefragError, 0);
      continue;
    }
    // ReplaceKey stores the hive being replaced under this name, for example SOFTWARE.bak beside
    // SOFTWARE.rhk, so an older backup is removed first.
    const std::wstring old = ChangeExtension(hive.CompactFile, L".bak");
    DeleteFileForced(old);
    // Preset so that a refused privilege is reported as such, since ReplaceKey is then not called.
    RegStatus result = regstatus::PrivilegeNotHeld;
    if (sys.EnablePrivilege(L"SeRestorePrivilege", true)) result = reg.ReplaceKey(key, L"", hive.CompactFile, old);
    // In this pass the window counts each kHiveDone as a replaced hive and decides on the restart
    // from that count, so the notice may only follow a successful ReplaceKey.
    if (result != regstatus::Success)
      SetError(SystemMessage(result));
    else
      Notify(notice::kHiveDone, std::intptr_t(i));
    reg.CloseKey(key);
  }
  RevertWow64Redirection();
}

void THivesHelper::State::Finish() {
  // Cleared before the notice, so a handler that asks Busy already gets false.
  busy = false;
  Notify(notice::kPassEnded, workTP);
}

// workerRunning is set before the thread starts, so a StartCompact or WaitForWorker that follows
// at once sees the worker. The thread's captured pointer keeps the state alive to its end. The
// flag falls only after Finish has sent kPassEnded, so a StartCompact made while handling that
// notice is still refused.
void TProcessHiveThread::Create(TEventType job, std::shared_ptr<THivesHelper::State> owner) {
  {
    std::lock_guard l(owner->lock);
    owner->workerRunning = true;
  }
  std::thread([job, owner] {
    if (job == etAnalyse)
      owner->Analyse();
    else
      owner->Compact();
    owner->Finish();
    std::lock_guard l(owner->lock);
    owner->workerRunning = false;
    owner->workerDone.notify_all();
  }).detach();
}

THivesHelper::THivesHelper(bool threadMode, PHiveInfos hiveArray) : fState(std::make_shared<State>()) {
  fState->threadMode = threadMode;
  fState->target = hiveArray;
  if (!hiveArray) {
    fState->lastError = L"Can not init the obejct.";
    fState->Notify(notice::kDefragError, 0);
    return;
  }
  // The table is filled here, not in StartAnalyse, so the caller can add up the hive sizes before
  // the first pass.
  fState->table = BuildHiveTable();
  *hiveArray = fState->table;
}

// Clears the caller's table, which must therefore outlive the engine. It does not wait for the
// worker, which may be blocked in a notice to this very thread; `detached` silences it instead.
THivesHelper::~THivesHelper() {
  std::lock_guard l(fState->lock);
  if (fState->target) fState->target->clear();
  if (fState->workerRunning) fState->terminated = true;
  fState->detached = true;
}

bool THivesHelper::ThreadMode() const { return fState->threadMode; }
bool THivesHelper::Busy() const { return fState->busy; }
int THivesHelper::CurIndex() const { return fState->curIndex; }
std::wstring THivesHelper::LastError() const {
  std::lock_guard l(fState->lock);
  return fState->lastError;
}
WindowHandle THivesHelper::ParHandle() const {
  std::lock_guard l(fState->lock);
  return fState->parObj;
}
void THivesHelper::SetParHandle(WindowHandle window) {
  std::lock_guard l(fState->lock);
  fState->parObj = window;
}

void THivesHelper::WaitForWorker() {
  std::unique_lock l(fState->lock);
  fState->workerDone.wait(l, [&] { return !fState->workerRunning; });
}

// A pass on the calling thread keeps its own reference to the state: a
// notice handler may destroy the engine in the middle of it.
void THivesHelper::StartAnalyse() {
  const std::shared_ptr<State> state = fState;
  if (!state->target) return;
  if (state->threadMode) {
    // The flag may be reset only after the wait; reset earlier, it would let the previous worker
    // carry on.
    state->terminated = true;
    WaitForWorker();
  }
  state->workTP = etAnalyse;
  state->busy = true;
  state->terminated = false;
  if (state->threadMode) {
    TProcessHiveThread::Create(etAnalyse, state);
  } else {
    state->Analyse();
    state->Finish();
  }
}

void THivesHelper::Terminate() { fState->terminated = true; }

void THivesHelper::StartCompact() {
  const std::shared_ptr<State> state = fState;
  if (!state->target) return;
  bool analysing;
  {
    std::lock_guard l(state->lock);
    analysing = state->workerRunning;
  }
  if (analysing) {
    // Waiting here could block the worker's next notice to this very thread.
    state->SetError(L"The analysis is still running; try again when it has ended.");
    state->Notify(notice::kDefragError, 0);
    // Sent although no pass began, so that the window still runs its end-of-compaction handling
    // and answers the page.
    state->Notify(notice::kPassEnded, etFrag);
    return;
  }
  state->busy = true;
  state->workTP = etFrag;
  state->terminated = false;
  state->Compact();
  state->Finish();
}

}  // namespace hw
