#pragma once
// The registry cleaner: removes the keys and values of the ticked scan
// entries, last entry first, after writing them to a registration file.
// The ticked entries are copied when Execute starts; the backup and the
// removal both work on that copy, so what is removed is what was backed up.
// Entries under the merged classes root are backed up and removed at the
// real keys behind them. With backups on, nothing is removed unless that
// file was written, flushed, read back and found to hold every ticked key
// (its whole subtree) and value with identical type and bytes. A key that
// is or holds a registry link is never removed, nor an entry with a name a
// registration file cannot keep: such an entry fails alone. Failures are
// counted, listed and logged; they never stop a clean. Reports to its
// window with message 2025 (see CleanTypes.h).
//
// Threads: set-up, Execute and the readers run on the window thread; the
// steps run on TCleanThread when Threaded, and the window may read every
// field while it handles a notice (the worker waits). CurProcessCount and
// Busy may be read at any time.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cleaner/BackupPlan.h"
#include "cleaner/CleanStamp.h"
#include "cleaner/CleanTypes.h"
#include "scanner/ScanTypes.h"
#include "shell/Messenger.h"

namespace hw {

class TRegCleaner;

// The worker: frees itself when it ends.
class TCleanThread {
 public:
  // Starts the worker for `owner`; throws std::system_error when it cannot.
  static void Start(TRegCleaner& owner);
  TRegCleaner* Owner;

 private:
  explicit TCleanThread(TRegCleaner& owner) : Owner(&owner) {}
  void Run();
};

// Wall time of the last clean's phases, in seconds.
struct TCleanTimings {
  double backup = 0;   // grouping, reading the registry and writing the file
  double verify = 0;   // reading the file back and comparing
  double removal = 0;
};

class TRegCleaner {
 public:
  TRegCleaner();
  ~TRegCleaner();   // waits for a running worker
  TRegCleaner(const TRegCleaner&) = delete;
  TRegCleaner& operator=(const TRegCleaner&) = delete;

  void Execute();
  // Blocks until no worker runs (console front end, tests, exit).
  void WaitForWorker();

  bool CreateData() const { return fCreateData; }
  void SetCreateData(bool v) { fCreateData = v; }
  TCleanKeyInfo DelInfo() const { return fDelInfo; }
  TDelAction CurAction() const { return fDelAction.load(); }
  bool Busy() const { return fBusy.load(); }
  const std::vector<const TResultData*>& EntriesList() const { return fEntriesList; }
  void SetEntriesList(const std::vector<const TResultData*>& entries) { fEntriesList = entries; }
  const std::vector<std::wstring>& FailList() const { return FFailList; }
  const TRegData& CurEntry() const { return fCurEntry; }
  const std::wstring& AppPath() const { return fAppPath; }
  void SetAppPath(std::wstring_view p) { fAppPath = p; }
  const std::wstring& BackupPath() const { return fBackupPath; }
  void SetBackupPath(std::wstring_view p) { fBackupPath = p; }
  WindowHandle ParWin() const { return fParWin; }
  void SetParWin(WindowHandle w) { fParWin = w; }
  bool Threaded() const { return fThreaded; }
  void SetThreaded(bool v) { fThreaded = v; }
  std::int32_t CurProcessCount() const { return fCurProcessCount.load(std::memory_order_relaxed); }
  // Base name of the last clean's backup (no folder, no extension); empty
  // when that clean made no backup.
  const std::wstring& BackupFile() const { return fFileName; }
  // Why the last clean's backup failed (and so nothing was removed); empty
  // when it succeeded or none was asked for.
  const std::wstring& BackupError() const { return fBackupError; }
  const TCleanTimings& Timings() const { return fTimings; }

  // The clock behind the backup name and the log's times (tests).
  void SetClock(std::function<TStampParts()> clock) { fClock = std::move(clock); }

 private:
  friend class TCleanThread;
  void RunSteps();
  bool BackupStep();     // false: the backup failed, nothing may be removed
  bool WriteBackup(const std::wstring& file);
  void RemovalStep();
  // True when every real key or value of the item is gone; else `why`
  // may say why it stays.
  bool RemoveItem(const TCleanItem& item, std::wstring& why);
  bool RemovePlace(const TRegPlace& place, const TRegData& d, std::wstring& why);
  void Notify(std::uintptr_t what, std::intptr_t lParam);

  WindowHandle fParWin = 0;
  TCleanKeyInfo fDelInfo;
  std::vector<const TResultData*> fEntriesList;
  std::vector<TCleanItem> fItems;   // the ticked entries as Execute found them
  std::vector<std::wstring> FFailList;
  TRegData fCurEntry;
  std::atomic<bool> fBusy{false};
  bool fCreateData = true;
  std::atomic<TDelAction> fDelAction{daBack};
  bool fThreaded = false;
  std::wstring fAppPath;
  std::atomic<std::int32_t> fCurProcessCount{0};
  std::wstring fFileName;
  std::wstring fBackupPath;

  std::wstring fBackupError;
  TCleanTimings fTimings;
  std::function<TStampParts()> fClock;
  std::mutex fWorkerLock;
  std::condition_variable fWorkerDone;
  bool fWorkerRunning = false;
};

}  // namespace hw
